// Client text in the log: whatever a client sends, every line of the log is
// one line the server wrote, and no client control character reaches it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "regional/ansi.hpp"
#include "support/net_client.hpp"
#include "support/served_demo.hpp"

namespace dero::test {
namespace {

const std::string kBase = "/datasnap/rest/TServerMethods1/";

// A whole order upload of the demo data with one product line.
std::string order(const std::string& produto, const std::string& total = "",
                  const std::string& codigo_gestao = "",
                  const std::string& type = "utPedido.TPedido") {
    // produto, total, codigo_gestao and type go through json_quoted into otherwise fixed JSON: one
    // order with one item line.
    return R"({"type":"utPedido.TListaPedido","id":1,"fields":{"FListaPedido":[{"type":)" +
           json_quoted(type) +
           R"(,"id":2,"fields":{"FCd_Venda":"","FCd_Cliente":"1","FData":"12/12/2026",)"
           R"("FCd_Operador":"1","FCd_Forma_Pagto":"1","FCd_Tipo_Pagto":"1","FVl_Total":)" +
           json_quoted(total) +
           R"(,"FDinamico_Cliente":"","FDinamico1":"","FDinamico2":"","FObservacao":"",)"
           R"("FCd_Estoque":"1","FTipo_Pedido":"C","FCodigo_Gestao":)" +
           json_quoted(codigo_gestao) +
           R"(,"FStatus":"","FEncerrarPedido":"","FNr_Documento_Financeiro":"",)"
           R"("FItensPedido":[{"type":"utPedido.TItensPedido","id":3,"fields":{"FCd_Venda":"",)"
           R"("FCd_Produto":)" +
           json_quoted(produto) +
           R"(,"FQtd_Produto":"1","FVl_Unitario":"10","FNreg_Escalonado":"","FCd_Contrato":"0",)"
           R"("FObservacao":"","FVl_Unitario_Escalonado":"","FTp_Contrato":""}}],)"
           R"("FItensPedidoServico":null}}]}})";
}

// The log split at its line ends (CR LF).
std::vector<std::string> log_lines(const std::string& raw) {
    // The search resumes 2 bytes after each CR LF. A lone CR or LF stays inside a line, and text
    // after the last CR LF is not returned, which the check below reports.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = raw.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(raw.substr(start, end - start));
    EXPECT_EQ(start, raw.size()) << "the log does not end with a line end";
    return lines;
}

TEST(LogForging, ClientTextNeverStartsALineOrCarriesAControlCharacter) {
    ServedDemo demo;
    HttpClient http(demo.http());
    FramedClient tcp(demo.tcp());

    // A forged line with a time stamp of its own, then an escape sequence.
    auto forged = [](const std::string& tag, const std::string& line_end) {
        // Tag PGL2 with "\n" gives "PGL2", a line end, "01/01/2020 00:00:00 - Erro: FORJADA PGL2",
        // another line end, and then ESC, DEL and " fim". The second part would pass for a log
        // line of its own, with a stamp that matches the regex below.
        return tag + line_end + "01/01/2020 00:00:00 - Erro: FORJADA " + tag + line_end +
               "\x1B[2J\x7F fim";
    };
    struct Case {
        std::string tag;  // a text only this case's line holds
        // The line end put into the forged text: CR LF, LF alone or CR alone.
        std::string line_end;
        // Delivers the forged text through one method and one transport.
        std::function<void(const std::string&)> send;
        int lines;  // lines expected to hold the tag; -1: at least one
    };
    // Replies are ignored; only what reaches the log is checked.
    auto get = [&](const std::string& path) { http.get(kBase + path); };
    auto post = [&](const std::string& method, const std::string& body) {
        http.request("POST", kBase + method, body);
    };
    // Each tag occurs in no other case, so the lines holding it can be counted later. The cases
    // cover GET paths, POST bodies, TCP calls and several fields of an order upload.
    std::vector<Case> cases = {
        {"PGL1", "\r\n", [&](auto& v) { get("P_Gera_Log/" + percent_encoded(v)); }, 1},
        {"PGL2", "\n", [&](auto& v) { tcp.call(tcp_call_json("P_Gera_Log", {json_quoted(v)})); },
         1},
        {"PGL3", "\r", [&](auto& v) { post("P_Gera_Log", json_quoted(v)); }, 1},
        {"CHP1", "\r\n",
         [&](auto& v) { get("Checa_Parametro/" + percent_encoded(v) + "/false/null"); }, 1},
        {"CHP2", "\n",
         [&](auto& v) {
             tcp.call(tcp_call_json("Checa_Parametro", {json_quoted(v), "true", "null"}));
         },
         1},
        {"CAN1", "\r\n", [&](auto& v) { get("CancelaPedido/" + percent_encoded(v) + "/1//1/1/x"); },
         1},
        {"STC1", "\r\n",
         [&](auto& v) { get("GetListaStatusCancela/" + percent_encoded(v) + "/1/T/0/0"); }, 1},
        {"PRD1", "\r\n", [&](auto& v) { post("SincronizarPedido", order(v)); }, 1},
        {"PRD2", "\n", [&](auto& v) { tcp.call(tcp_call_json("SincronizarPedido", {order(v)})); },
         1},
        {"TOT1", "\r\n", [&](auto& v) { post("SincronizarPedido", order("1001", v)); }, 1},
        {"GES1", "\r\n", [&](auto& v) { post("SincronizarPedido", order("1001", "", v)); }, -1},
        {"TYP1", "\r\n", [&](auto& v) { post("SincronizarPedido", order("1001", "", "", v)); }, 1},
    };
    // All the texts are sent first; the log is read once, afterwards.
    for (auto& c : cases)
        c.send(forged(c.tag, c.line_end));
    // NUL travels no further than the argument check, or is escaped.
    get("P_Gera_Log/NUL%00fim");
    // The length 7 keeps the embedded NUL, which would end a plain C string.
    tcp.call(tcp_call_json("Checa_Parametro",
                           {json_quoted(std::string("NUL\0fim", 7)), "false", "null"}));

    const std::string raw = demo.raw_log();
    // No NUL byte may appear anywhere in the raw log, on any line.
    EXPECT_EQ(raw.find('\0'), std::string::npos);
    // Every line must start with a stamp of this form. The forged stamp matches it too, so only
    // the per-tag check below shows that no forged line was split off.
    const std::regex stamp(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d - )");
    std::vector<std::string> lines;
    for (const auto& line : log_lines(raw)) {
        // Converted with ansi_to_utf8 before matching, so the UTF-8 literals below can be compared
        // with it.
        lines.push_back(regional::ansi_to_utf8(line));
        SCOPED_TRACE(lines.back());
        EXPECT_TRUE(std::regex_search(lines.back(), stamp));
        // The one control character a line may hold is the CR of the
        // system's own "parameter not found" text.
        std::string rest = lines.back();
        const std::string own = "Parâmetro não encontrado :\r\"";
        if (auto at = rest.find(own); at != std::string::npos)
            rest.erase(at, own.size());
        EXPECT_TRUE(std::none_of(rest.begin(), rest.end(), [](char ch) {
            // Bytes below 0x20 and DEL count as control characters; the bytes of UTF-8 multi-byte
            // characters are 0x80 or above and pass.
            const auto b = static_cast<unsigned char>(ch);
            return b < 0x20 || b == 0x7F;
        }));
    }
    auto escaped = [](const std::string& line_end) {
        // For example, CR LF maps to the four characters backslash, r, backslash, n, which is the
        // form the forged line end must take in the log.
        return line_end == "\r\n" ? "\\r\\n" : line_end == "\n" ? "\\n" : "\\r";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        int holding = 0;
        // Each line holding the tag must also hold the whole forged text on that one line: the
        // tag, the escaped line end, the fake stamp and the label.
        for (const auto& line : lines) {
            if (line.find(c.tag) == std::string::npos)
                continue;
            ++holding;
            EXPECT_NE(
                line.find(c.tag + escaped(c.line_end) + "01/01/2020 00:00:00 - Erro: FORJADA"),
                std::string::npos)
                << line;
        }
        // A negative count checks only for a lower bound, since that case's text may reach the log
        // more than once.
        if (c.lines < 0)
            EXPECT_GE(holding, 1);
        else
            EXPECT_EQ(holding, c.lines);
    }
}

}  // namespace
}  // namespace dero::test
