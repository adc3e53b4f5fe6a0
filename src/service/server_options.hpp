#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "config/ini_file.hpp"
#include "methods/queries/query_limits.hpp"
#include "server/session/session_manager.hpp"
#include "server/transports/server_settings.hpp"

namespace dero::service {

// Settings of the server beyond the connection and the sync port. They live in
// the configuration file's section [SERVIDOR_MOBILE] (every key optional):
//
//   ENDERECO                 address to listen on (0.0.0.0)
//   LIMITE_CORPO_BYTES       largest request body or TCP frame (67108864)
//   LIMITE_CABECALHO_BYTES   largest HTTP header block (16384)
//   LIMITE_BUFFER_TOTAL_BYTES  request bytes all connections together hold (268435456)
//   TEMPO_LEITURA_SEGUNDOS   time to receive a request's header from its first
//                            byte, then its body, or to send a reply (30)
//   TEMPO_OCIOSO_SEGUNDOS    time a connection may wait for its next request (120)
//   MAXIMO_CONEXOES          open HTTP and TCP connections (4096; at most what
//                            the open-file limit leaves room for)
//   MAXIMO_SESSOES           open sessions (1000)
//   MAXIMO_SESSOES_POR_ENDERECO  sessions of one client address; 0 no cap (200)
//   EXPIRA_SESSAO_SEGUNDOS   idle time after which a session ends; 0 never (1200)
//   TRABALHADORES            threads running calls (32)
//   LIMITE_LINHAS_DOCUMENTO  lines of one uploaded document (10000)
//   LIMITE_DOCUMENTOS_CHAMADA documents of one upload call (500)
//   TEMPO_CONSULTA_SEGUNDOS  longest run of a named query's statement (60)
//   LIMITE_RESPOSTA_CONSULTA_BYTES  largest named query reply (67108864)
//   SQL_CLIENTE              S: named queries accept the client's SQL; N: refused (S)
//   LINHAS_IO                threads serving sockets (2)
//   TLS_CERTIFICADO          PEM certificate chain: HTTPS instead of HTTP
//   TLS_CHAVE                PEM private key (the certificate file when empty)
//   USUARIO_HTTP, SENHA_HTTP HTTP Basic authentication when a user is set
//   TENTATIVAS_CONEXAO       start-up connection attempts without a terminal (5)
//   ESPERA_CONEXAO_MS        wait before the second attempt, doubled each time (1000)
//   ESPERA_PARADA_SEGUNDOS   how long a stop waits for calls in flight (30)
//
// and in [SINCRONISMO]: PORTA_TCP, the TCP transport's port (the sync port + 1
// when absent).
struct ServerOptions {
    server::transports::ServerSettings transport;
    server::session::SessionSettings sessions;
    server::session::UploadLimits uploads;
    methods::queries::QueryLimits queries;
    int connect_attempts = 5;
    std::chrono::milliseconds first_retry_wait{1000};
    std::chrono::milliseconds stop_grace = std::chrono::seconds(30);
    std::string tcp_port_text;  // as stored; empty: sync port + 1
};

inline constexpr std::string_view kServerSection = "SERVIDOR_MOBILE";
inline constexpr std::string_view kTcpPortKey = "PORTA_TCP";

// Reads the options; throws std::runtime_error naming the key of a value
// that is not usable.
ServerOptions read_server_options(const config::IniFile& ini);

// A port number as the start-up reads it: a decimal integer from 0 to 65535.
// Throws std::runtime_error with the conversion error otherwise.
std::uint16_t parse_port(std::string_view text);

}  // namespace dero::service
