/*
 * Builds a ServerOptions from the optional keys of [SERVIDOR_MOBILE], starting from its member
 * defaults and overwriting only keys whose trimmed value is not empty. Every numeric key goes
 * through Reader::number, which parses with parse_integer and throws for a value outside the key's
 * range, so one bad value stops read_server_options. parse_port uses the same integer parsing for
 * the port texts the start-up checks.
 */
#include "service/server_options.hpp"

#include <charconv>
#include <stdexcept>

#include "config/connection_section.hpp"

namespace dero::service {

namespace {

// Strips spaces and tabs at both ends only. An all-blank value becomes empty, which both readers
// treat as absent.
std::string trimmed(std::string s) {
    auto b = s.find_first_not_of(" \t");
    auto e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Accepts one leading '+', which from_chars alone rejects, and requires every remaining character
// to be consumed. So "+42" gives 42, while "42x", " 42", "+" and the empty text give nullopt, as
// does a value too large for long long.
std::optional<long long> parse_integer(std::string_view text) {
    long long v = 0;
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return v;
}

class Reader {
  public:
    explicit Reader(const config::IniFile& ini) : ini_(ini) {}

    // Leaves target untouched when the key is missing or blank, so its default stays. Otherwise
    // the bounds are checked on the long long before the cast to T. For example,
    // LIMITE_CABECALHO_BYTES = 512 throws "[SERVIDOR_MOBILE] LIMITE_CABECALHO_BYTES = '512' is not
    // a whole number from 1024 to 1048576".
    template <typename T>
    void number(std::string_view key, T& target, long long min, long long max) {
        auto text = trimmed(ini_.read(kServerSection, key));
        if (text.empty())
            return;
        auto v = parse_integer(text);
        if (!v || *v < min || *v > max)
            throw std::runtime_error("[" + std::string(kServerSection) + "] " + std::string(key) +
                                     " = '" + text + "' is not a whole number from " +
                                     std::to_string(min) + " to " + std::to_string(max));
        target = static_cast<T>(*v);
    }
    void text(std::string_view key, std::string& target) {
        auto v = trimmed(ini_.read(kServerSection, key));
        if (!v.empty())
            target = v;
    }

  private:
    const config::IniFile& ini_;
};

}  // namespace

// Unlike Reader::number, this does not trim. It reports a non-number such as "abc" differently
// from an out-of-range one such as "70000", and "+8080" gives 8080.
std::uint16_t parse_port(std::string_view text) {
    auto v = parse_integer(text);
    if (!v)
        throw std::runtime_error("'" + std::string(text) + "' is not a valid integer value");
    if (*v < 0 || *v > 65535)
        throw std::runtime_error("'" + std::string(text) + "' is not a valid port (0 to 65535)");
    return static_cast<std::uint16_t>(*v);
}

ServerOptions read_server_options(const config::IniFile& ini) {
    ServerOptions o;
    Reader r(ini);
    auto& t = o.transport;
    r.text("ENDERECO", t.bind_address);
    r.number("LIMITE_CORPO_BYTES", t.body_limit, 1024, 1ll << 32);
    r.number("LIMITE_CABECALHO_BYTES", t.header_limit, 1024, 1 << 20);
    r.number("LIMITE_BUFFER_TOTAL_BYTES", t.buffer_limit, 1 << 20, 1ll << 40);
    // -1 marks the key as absent: any stored value must pass the minimum of 1, so only a present
    // key replaces the default timeout.
    long long seconds = -1;
    r.number("TEMPO_LEITURA_SEGUNDOS", seconds, 1, 3600);
    if (seconds > 0)
        t.read_timeout = std::chrono::seconds(seconds);
    seconds = -1;
    r.number("TEMPO_OCIOSO_SEGUNDOS", seconds, 1, 86400);
    if (seconds > 0)
        t.idle_timeout = std::chrono::seconds(seconds);
    r.number("MAXIMO_CONEXOES", t.max_connections, 1, 1000000);
    r.number("MAXIMO_SESSOES", o.sessions.max_sessions, 1, 1000000);
    r.number("MAXIMO_SESSOES_POR_ENDERECO", o.sessions.max_sessions_per_address, 0, 1000000);
    seconds = -1;
    // Zero is allowed here, so the test is >= 0 rather than > 0.
    r.number("EXPIRA_SESSAO_SEGUNDOS", seconds, 0, 365ll * 86400);
    if (seconds >= 0)
        o.sessions.idle_expiry = std::chrono::seconds(seconds);
    r.number("TRABALHADORES", o.sessions.workers, 1, 1024);
    r.number("LIMITE_LINHAS_DOCUMENTO", o.uploads.lines_per_document, 1, 10000000);
    r.number("LIMITE_DOCUMENTOS_CHAMADA", o.uploads.documents_per_call, 1, 10000000);
    seconds = -1;
    r.number("TEMPO_CONSULTA_SEGUNDOS", seconds, 1, 86400);
    if (seconds > 0)
        o.queries.time = std::chrono::seconds(seconds);
    r.number("LIMITE_RESPOSTA_CONSULTA_BYTES", o.queries.reply_bytes, 1024, 1ll << 40);
    // Defaults to S. Only a single S or N, in either case, passes, so "Sim" throws.
    std::string client_sql = "S";
    r.text("SQL_CLIENTE", client_sql);
    if (client_sql != "S" && client_sql != "N" && client_sql != "s" && client_sql != "n")
        throw std::runtime_error("SQL_CLIENTE: '" + client_sql + "' is not S or N");
    o.queries.client_sql = client_sql == "S" || client_sql == "s";
    r.number("LINHAS_IO", t.io_threads, 1, 256);
    r.text("TLS_CERTIFICADO", t.tls_certificate_file);
    r.text("TLS_CHAVE", t.tls_private_key_file);
    r.text("USUARIO_HTTP", t.basic_user);
    r.text("SENHA_HTTP", t.basic_password);
    r.number("TENTATIVAS_CONEXAO", o.connect_attempts, 1, 1000);
    long long ms = -1;
    r.number("ESPERA_CONEXAO_MS", ms, 0, 3600000);
    if (ms >= 0)
        o.first_retry_wait = std::chrono::milliseconds(ms);
    seconds = -1;
    r.number("ESPERA_PARADA_SEGUNDOS", seconds, 0, 3600);
    if (seconds >= 0)
        o.stop_grace = std::chrono::seconds(seconds);
    // Read from the port section rather than [SERVIDOR_MOBILE], and kept as text. The start-up
    // parses it with parse_port on each connection check and uses the sync port + 1 when it is
    // empty.
    o.tcp_port_text = trimmed(ini.read(config::kPortSection, kTcpPortKey));
    return o;
}

}  // namespace dero::service
