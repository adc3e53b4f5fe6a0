#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <optional>

#include "server/rpc/codec.hpp"

namespace dero::server::rpc {
namespace {

const MethodTable& table() {
    static const MethodTable t = remote_interface();
    return t;
}

// Inputs of a decoded call rendered as the JSON array of all parameters.
std::string render(const Arguments& args) {
    boost::json::array out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, Bytes> ||
                              std::is_same_v<T, JsonText>)
                    out.emplace_back(nullptr);
                else
                    out.emplace_back(v);
            },
            args[i]);
    }
    return boost::json::serialize(out);
}

TEST(RemoteInterface, DeclaresTheWholeInterfaceOnce) {
    EXPECT_EQ(table().size(), 127u);
    int lists = 0, twins = 0;
    for (const auto& m : table().methods()) {
        if (m->name.starts_with("GetLista")) {
            ++lists;
            const auto* twin = table().find("GetJSONLista" + m->name.substr(8));
            ASSERT_NE(twin, nullptr) << m->name;
            ASSERT_EQ(twin->parameters.size(), m->parameters.size()) << m->name;
        }
        if (m->name.starts_with("GetJSONLista"))
            ++twins;
        EXPECT_FALSE(m->handler) << m->name;
    }
    EXPECT_EQ(lists, 47);
    EXPECT_EQ(twins, 47);
    for (auto name : {"DSServerModuleCreate", "FDConnectionAfterConnect"})
        EXPECT_EQ(table().find(name), nullptr);

    const auto* pdf = table().find("gerarpdf");
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->result, WireType::Stream);
    EXPECT_EQ(pdf->parameters.back().name, "Size");
    EXPECT_EQ(pdf->parameters.back().direction, Direction::Out);
}

TEST(RemoteInterface, BindRejectsUndeclaredNames) {
    MethodTable t = remote_interface();
    EXPECT_THROW(t.bind("NoSuchMethod", {}), std::invalid_argument);
    EXPECT_THROW(t.bind("echostring", {}), std::invalid_argument);  // the declared spelling only
    EXPECT_NO_THROW(t.bind("EchoString", [](auto&, auto&) { return Value{}; }));
    EXPECT_TRUE(t.find("ECHOSTRING")->handler);
}

TEST(RestTarget, ParsesPathsOfTheRpcNamespace) {
    struct Case {
        const char* target;
        bool rpc;
        const char* method;
        bool quoted;
        std::vector<std::string> segments;
        bool json;
    };
    const Case cases[] = {
        {"/datasnap/rest/TServerMethods1/EchoString/abc",
         true,
         "EchoString",
         false,
         {"abc"},
         false},
        {"/DataSnap/REST/tservermethods1/echostring", true, "echostring", false, {}, false},
        {"/datasnap/rest/TServerMethods1/FormataFone//11",
         true,
         "FormataFone",
         false,
         {"", "11"},
         false},
        {"/datasnap/rest/TServerMethods1/EchoString/", true, "EchoString", false, {}, false},
        {"/datasnap/rest/TServerMethods1/EchoString//", true, "EchoString", false, {""}, false},
        {"/datasnap/rest/TServerMethods1/EchoString/a%20b%2Fc",
         true,
         "EchoString",
         false,
         {"a b/c"},
         false},
        {"/datasnap/rest/TServerMethods1/%22SincronizarPedido%22",
         true,
         "SincronizarPedido",
         true,
         {},
         false},
        {"/datasnap/rest/TServerMethods1/GerarPDF/a/b/c/d?json=true",
         true,
         "GerarPDF",
         false,
         {"a", "b", "c", "d"},
         true},
        {"/datasnap/rest/TOther/EchoString/x", false, "", false, {}, false},
        {"/datasnap/rest/TServerMethods1", false, "", false, {}, false},
        {"/health", false, "", false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto t = parse_rest_target(c.target);
        ASSERT_EQ(t.has_value(), c.rpc);
        if (!t)
            continue;
        EXPECT_EQ(t->method, c.method);
        EXPECT_EQ(t->quoted, c.quoted);
        EXPECT_EQ(t->segments, c.segments);
        EXPECT_EQ(t->stream_as_json, c.json);
    }
    EXPECT_THROW(parse_rest_target("/datasnap/rest/TServerMethods1/EchoString/%zz"), Error);
}

TEST(RestTarget, ResolvesVerbsAndRefusesWhatIsNotCallable) {
    RestTarget t;
    t.method = "echostring";
    for (auto verb : {"GET", "POST", "PUT", "DELETE"})
        EXPECT_EQ(resolve_rest_method(table(), verb, t).name, "EchoString") << verb;

    auto kind_of = [&](std::string_view verb, std::string name) -> std::optional<ErrorKind> {
        RestTarget target;
        target.method = std::move(name);
        try {
            resolve_rest_method(table(), verb, target);
        } catch (const Error& e) {
            return e.kind();
        }
        return std::nullopt;
    };
    EXPECT_EQ(kind_of("GET", "NoSuchMethod"), ErrorKind::NotFound);
    EXPECT_EQ(kind_of("GET", "DSServerModuleCreate"), ErrorKind::NotFound);
    EXPECT_EQ(kind_of("GET", "FDConnectionAfterConnect"), ErrorKind::NotFound);
    EXPECT_EQ(kind_of("GET", "F_Movimenta_Numero_de_Serie"), ErrorKind::BadArgument);
    EXPECT_EQ(kind_of("PATCH", "EchoString"), ErrorKind::BadArgument);
}

TEST(RestArguments, DecodesPathAndBodyValues) {
    struct Case {
        const char* method;
        std::vector<std::string> segments;
        const char* body;
        const char* expected;  // all parameters as JSON, or nullptr when 400
    };
    const Case cases[] = {
        {"EchoString", {"abc"}, "", R"(["abc"])"},
        {"EchoString", {""}, "", R"([""])"},
        {"EchoString", {}, R"("quoted")", R"(["quoted"])"},
        {"EchoString", {}, "bare text", R"(["bare text"])"},
        {"EchoString", {}, "123", R"(["123"])"},
        {"EchoString", {}, R"({"_parameters":["p"]})", R"(["p"])"},
        {"FormataFone", {"33334444", "11"}, "", R"(["33334444","11"])"},
        {"FormataFone", {"33334444"}, R"("11")", R"(["33334444","11"])"},
        {"FormataFone", {}, R"({"_parameters":["33334444","11"]})", R"(["33334444","11"])"},
        {"GetListaCliente", {"d", "1", "I", "+1", "-20"}, "", R"(["d","1","I",1,-20])"},
        {"GetListaCliente", {}, R"({"_parameters":["d","1","I",1,"20"]})", R"(["d","1","I",1,20])"},
        {"Checa_Parametro", {"K", "TRUE", "null"}, "", R"(["K",true,null])"},
        {"SincronizarPedido", {}, R"({"type":"x"})", R"([{"type":"x"},0])"},
        {"SincronizarPedido", {}, "null", R"([null,0])"},
        {"SincronizarPedido", {}, R"({"_parameters":[[1],"42"]})", R"([[1],42])"},
        // Missing and surplus values.
        {"EchoString", {}, "", nullptr},
        {"EchoString", {"a", "b"}, "", nullptr},
        {"EchoString", {"a"}, "b", nullptr},
        {"FormataFone", {}, R"("only one")", nullptr},
        {"FormataFone", {}, R"({"_parameters":["a","b","c"]})", nullptr},
        {"SincronizarPedido", {}, R"({"_parameters":[null,1,2]})", nullptr},
        // Wrong types.
        {"GetListaCliente", {"d", "1", "I", "abc", "2"}, "", nullptr},
        {"GetListaCliente", {"d", "1", "I", "1.5", "2"}, "", nullptr},
        {"GetListaCliente", {"d", "1", "I", "3000000000", "2"}, "", nullptr},
        {"GetListaCliente", {}, R"({"_parameters":["d","1","I",true,2]})", nullptr},
        {"Checa_Parametro", {"K", "sim", "null"}, "", nullptr},
        {"Checa_Parametro", {"K", "true", "{}"}, "", nullptr},
        {"SincronizarPedido", {}, "{not json", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " body=" + c.body);
        const auto& m = resolve_method(table(), c.method);
        if (!c.expected) {
            try {
                decode_rest_arguments(m, c.segments, c.body);
                ADD_FAILURE() << "accepted";
            } catch (const Error& e) {
                EXPECT_EQ(e.kind(), ErrorKind::BadArgument);
            }
            continue;
        }
        EXPECT_EQ(render(decode_rest_arguments(m, c.segments, c.body)), c.expected);
    }
}

TEST(JsonCall, ParsesFramedRequests) {
    auto call = parse_json_call(R"({"execute":{"TServerMethods1.EchoString":["x"]}})");
    EXPECT_EQ(call.method, "EchoString");
    const auto& m = resolve_method(table(), call.method);
    EXPECT_EQ(render(decode_json_arguments(m, call.values)), R"(["x"])");

    for (auto bad : {"", "[]", "{\"execute\":[]}", "{\"execute\":{\"TServerMethods1.A\":{}}}",
                     "{\"execute\":{\"A\":[],\"B\":[]}}", "{\"run\":{\"TServerMethods1.A\":[]}}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse_json_call(bad), Error);
    }
    try {
        parse_json_call(R"({"execute":{"TOther.EchoString":[]}})");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::NotFound);
    }
    EXPECT_THROW(decode_json_arguments(m, boost::json::array{1, 2}), Error);
}

TEST(Results, EncodesOutParametersThenTheReturnValue) {
    const auto& pedido = *table().find("SincronizarPedido");
    Arguments a(pedido);
    a.set(1, std::int64_t{9007199254740993});
    EXPECT_EQ(encode_result(a, true), R"({"result":[9007199254740993,true]})");

    const auto& log = *table().find("P_Gera_Log");
    EXPECT_EQ(encode_result(Arguments(log), {}), R"({"result":[]})");

    const auto& echo = *table().find("EchoString");
    EXPECT_EQ(encode_result(Arguments(echo), std::string("a\"b\xc3\xa7")),
              "{\"result\":[\"a\\\"b\xc3\xa7\"]}");

    const auto& list = *table().find("GetJSONListaCliente");
    EXPECT_EQ(encode_result(Arguments(list), {}), R"({"result":[null]})");

    const auto& pdf = *table().find("GerarPDF");
    Arguments p(pdf);
    p.set(4, std::int64_t{3});
    EXPECT_EQ(encode_result(p, Bytes{37, 80, 255}), R"({"result":[3,[37,80,255]]})");

    EXPECT_EQ(encode_error("bad \"x\""), R"({"error":"bad \"x\""})");
}

}  // namespace
}  // namespace dero::server::rpc
