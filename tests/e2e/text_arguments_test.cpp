// Text arguments are UTF-8 without NUL, over both transports: anything else is
// refused naming the argument, and no reply carries bytes that are not UTF-8.

#include <gtest/gtest.h>

#include <string>

#include "regional/ansi.hpp"
#include "support/net_client.hpp"
#include "support/served_demo.hpp"

namespace dero::test {
namespace {

// Every call path is this prefix plus the method name; the GET form adds one path segment per
// argument.
const std::string kBase = "/datasnap/rest/TServerMethods1/";

// Each argument slot of each method gets each bad text over HTTP GET, HTTP POST and framed TCP,
// and all three must return the same error body.
TEST(TextArguments, MalformedTextIsRefusedNamingTheArgument) {
    ServedDemo demo;
    HttpClient http(demo.http());
    FramedClient tcp(demo.tcp());

    struct Bad {
        const char* what;
        std::string text;
        const char* fault;
    };
    // Each entry pairs a byte sequence with the phrase that must end the server's error; NUL gets
    // a phrase of its own because it is valid UTF-8 yet still refused.
    const Bad bad[] = {
        {"stray continuation byte", "a\x80z", "não é um texto UTF-8 válido"},
        {"byte FF", "\xFF", "não é um texto UTF-8 válido"},
        {"sequence cut short", "ol\xC3", "não é um texto UTF-8 válido"},
        {"overlong '.'", "\xC0\xAE", "não é um texto UTF-8 válido"},
        {"overlong '/'", "\xE0\x80\xAF", "não é um texto UTF-8 válido"},
        {"surrogate U+D800", "\xED\xA0\x80", "não é um texto UTF-8 válido"},
        {"surrogate pair as two characters", "\xED\xA0\xBD\xED\xB8\x80",
         "não é um texto UTF-8 válido"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "não é um texto UTF-8 válido"},
        {"NUL", std::string("a\0b", 3), "contém um caractere NUL"},
        {"NUL alone", std::string(1, '\0'), "contém um caractere NUL"},
    };
    // parameter names the argument the error must blame, so the two FormataFone rows check that
    // the position of the bad text, not only the method, picks the name.
    struct Method {
        const char* name;
        std::vector<std::string> arguments;  // "?" is replaced by the bad text
        const char* parameter;
    };
    const Method methods[] = {
        {"EchoString", {"?"}, "Value"},
        {"ReverseString", {"?"}, "Value"},
        {"FormataFone", {"?", "11"}, "Fone"},
        {"FormataFone", {"33334444", "?"}, "Area"},
    };
    for (const auto& m : methods) {
        for (const auto& b : bad) {
            SCOPED_TRACE(std::string(m.name) + " " + m.parameter + ": " + b.what);
            // For EchoString and a stray continuation byte this reads {"error":"O parâmetro Value
            // de EchoString não é um texto UTF-8 válido"}.
            const std::string expected = std::string(R"({"error":"O parâmetro )") + m.parameter +
                                         " de " + m.name + " " + b.fault + "\"}";
            std::string path = kBase + m.name;
            std::string body = R"({"_parameters":[)";
            std::vector<std::string> json_arguments;
            for (const auto& a : m.arguments) {
                // Only the "?" slot gets the bad text; the other argument stays well formed, so
                // the error can only come from the named parameter.
                const std::string value = a == "?" ? b.text : a;
                path += "/" + percent_encoded(value);
                json_arguments.push_back(json_quoted(value));
                // A comma goes before every element but the first, so the body holds a plain JSON
                // array of the quoted values.
                body += (json_arguments.size() > 1 ? "," : "") + json_arguments.back();
            }
            body += "]}";

            // GET carries the text percent-encoded in the path, POST carries it in the JSON body;
            // both must answer 400.
            auto r = http.get(path);
            EXPECT_EQ(r.status, 400);
            EXPECT_EQ(r.body, expected);
            r = http.request("POST", kBase + m.name, body);
            EXPECT_EQ(r.status, 400);
            EXPECT_EQ(r.body, expected);
            // The TCP transport has no status code, so only the reply body is compared.
            EXPECT_EQ(tcp.call(tcp_call_json(m.name, json_arguments)), expected);
        }
    }

    // A lone surrogate escape is not JSON text at all.
    EXPECT_EQ(tcp.call(tcp_call_json("EchoString", {R"("\ud800")"})).rfind("{\"error\":", 0), 0u);
    // The same method still answers well-formed text, the whole range of it.
    const std::string good = "a\xC3\xA7\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF";
    // The percent-encoded GET must return the same bytes unchanged inside the result array.
    auto r = http.get(kBase + "EchoString/" + percent_encoded(good));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"result":[")" + good + "\"]}");
    EXPECT_EQ(tcp.call(tcp_call_json("EchoString", {json_quoted(good)})),
              R"({"result":[")" + good + "\"]}");
    // A surrogate pair written as two JSON escapes is accepted and echoed as one four-byte UTF-8
    // character, unlike the lone escape above.
    EXPECT_EQ(tcp.call(tcp_call_json("EchoString", {R"("\ud83d\ude00")"})),
              "{\"result\":[\"\xF0\x9F\x98\x80\"]}");
}

// Bad bytes in a method name, a class name or an argument reach error messages that quote client
// input; each reply must still start as an error object and be valid UTF-8.
TEST(TextArguments, ErrorRepliesThatQuoteAClientStayUtf8) {
    ServedDemo demo;
    HttpClient http(demo.http());
    FramedClient tcp(demo.tcp());
    const std::string replies[] = {
        http.get(kBase + "Inexistente%FF").body,
        http.get(kBase + "GetListaCliente/d/1/T/%FF%C0/2").body,
        http.get(kBase + "Checa_Parametro/K/%FE").body,
        tcp.call(tcp_call_json("Inexistente\xFF", {})),
        tcp.call("{\"execute\":{\"Classe\xFF.EchoString\":[\"a\"]}}"),
        tcp.call(tcp_call_json("GetListaCliente", {"\"d\"", "\"1\"", "\"T\"", "\"\xFF\"", "2"})),
    };
    for (const auto& reply : replies) {
        // rfind from position 0 only matches at the start, so this checks a prefix.
        EXPECT_EQ(reply.rfind("{\"error\":", 0), 0u) << reply;
        EXPECT_TRUE(regional::is_utf8(reply)) << reply;
    }
}

}  // namespace
}  // namespace dero::test
