// A caller's mistake is answered with a 4xx and its reason, never with a 500,
// over HTTP as over TCP (where the reply carries the same message).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/net_client.hpp"
#include "support/served_demo.hpp"

namespace dero::test {
namespace {

const std::string kBase = "/datasnap/rest/TServerMethods1/";

TEST(CallerMistakes, AreNeverAnswered500) {
    ServedDemo demo;
    HttpClient http(demo.http());
    FramedClient tcp(demo.tcp());

    // One mistaken call: a label for the trace, the remote method, its arguments as JSON texts,
    // and the HTTP status expected.
    struct Case {
        const char* what;
        const char* method;
        std::vector<std::string> arguments;  // as JSON values
        int status;
    };
    // Wraps the given value as the list of an otherwise well-formed upload, so only the type of
    // the list is wrong.
    const auto order_of = [](const std::string& list) {
        return R"({"type":"utPedido.TListaPedido","id":1,"fields":{"FListaPedido":)" + list + "}}";
    };
    const Case cases[] = {
        {"sequence that does not exist", "ProximoCodigo", {R"("SEQ_NAO_EXISTE")"}, 400},
        {"schema-qualified sequence that does not exist",
         "ProximoCodigo",
         {R"("DERO.SEQ_NADA")"},
         400},
        {"not a sequence name", "ProximoCodigo", {R"("1; DROP")"}, 400},
        {"operator code that is no number (services)",
         "GetListaServico",
         {R"("d")", R"("abc")", R"("T")", "0", "0"},
         400},
        {"operator code with a decimal part",
         "GetListaServico",
         {R"("d")", R"("1.0")", R"("T")", "0", "0"},
         400},
        {"operator code that is no number (services, JSON twin)",
         "GetJSONListaServico",
         {R"("d")", R"("1x")", R"("I")", "1", "10"},
         400},
        {"operator code that is no number (payment forms)",
         "GetListaPagamento",
         {R"("d")", R"("um")", R"("T")", "0", "0"},
         400},
        {"operator code that is no number (customers)",
         "GetListaCliente",
         {R"("d")", R"("abc")", R"("T")", "0", "0"},
         400},
        {"integer that is no number",
         "GetListaServico",
         {R"("d")", R"("1")", R"("I")", R"("um")", "2"},
         400},
        {"Boolean that is neither", "Checa_Parametro", {R"("K")", R"("talvez")", "null"}, 400},
        {"upload that is an array", "SincronizarPedido", {"[]"}, 400},
        {"upload that is a number", "SincronizarPedido", {"123"}, 400},
        {"upload of another class",
         "SincronizarPedido",
         {R"({"type":"x.Y","id":1,"fields":{}})"},
         400},
        {"upload whose list is a text", "SincronizarPedido", {order_of(R"("x")")}, 400},
        {"folder outside the picture copies", "RemoveArquivo", {R"(".")"}, 400},
        {"text that is not UTF-8", "EchoString", {"\"\xC0\xAE\""}, 400},
        {"argument missing", "FormataFone", {R"("1")"}, 400},
        {"method that does not exist", "NaoExiste", {}, 404},
    };
    // Each case is sent as an HTTP POST and then over TCP, and the two replies are compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // For example, the arguments "d" and 0 give {"_parameters":["d",0]}; the ternary puts a
        // comma before each argument but the first.
        std::string body = R"({"_parameters":[)";
        for (std::size_t i = 0; i < c.arguments.size(); ++i)
            body += (i ? "," : "") + c.arguments[i];
        body += "]}";
        const auto r = http.request("POST", kBase + c.method, body);
        EXPECT_EQ(r.status, c.status) << r.body;
        // rfind at position 0 checks that the body starts with the error object, whatever the
        // status.
        EXPECT_EQ(r.body.rfind("{\"error\":", 0), 0u) << r.body;
        // The TCP reply to the same method and arguments must equal the HTTP body byte for byte,
        // so both transports give the same reason.
        EXPECT_EQ(tcp.call(tcp_call_json(c.method, c.arguments)), r.body);
    }

    // What a number may look like to the database stays accepted.
    for (const char* operador : {"1", " 2 ", "+3", "1e3", ""}) {
        SCOPED_TRACE(operador);
        // Unlike the cases above, these go in the path and not in a body; the empty text leaves an
        // empty segment between two slashes.
        EXPECT_EQ(
            http.get(kBase + "GetListaServico/d/" + percent_encoded(operador) + "/T/0/0").status,
            200);
    }
}

}  // namespace
}  // namespace dero::test
