#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "server/rpc/typed_binder.hpp"

namespace dero::server::rpc {
namespace {

// What bind_method says about a handler, or "" when it binds.
template <class F>
std::string refusal_of(std::string_view name, F handler) {
    MethodTable table = remote_interface();
    try {
        bind_method(table, name, handler);
    } catch (const std::logic_error& e) {
        EXPECT_FALSE(table.find(name)->handler) << "a refused handler was bound";
        return e.what();
    }
    EXPECT_TRUE(table.find(name)->handler);
    return "";
}

using Json = const boost::json::value&;
using S = std::string_view;

TEST(TypedBinder, HandlersThatMatchTheirRowBind) {
    EXPECT_EQ(refusal_of("EchoString", [](S v) { return std::string(v); }), "");
    EXPECT_EQ(refusal_of("MudaSQL", [](S, S) {}), "");
    EXPECT_EQ(refusal_of("SincronizarPedido", [](Json, std::int64_t&) { return true; }), "");
    EXPECT_EQ(refusal_of("GerarPDF", [](S, S, S, S, std::int64_t&) { return Bytes{}; }), "");
    EXPECT_EQ(refusal_of("GetListaCliente",
                         [](S, S, S, std::int32_t, std::int32_t) { return JsonText{"null"}; }),
              "");
    EXPECT_EQ(
        refusal_of("RetornaSelect", [](S, S, S, S, S, S) { return boost::json::value(nullptr); }),
        "");
}

TEST(TypedBinder, AMismatchedHandlerIsRefusedNamingTheDifference) {
    struct Case {
        const char* name;
        std::string refusal;
        const char* says;
    };
    const Case cases[] = {
        {"CancelaPedido", refusal_of("CancelaPedido", [](S, S, S, S, S) { return true; }),
         "takes 5 parameter(s), the row has 6"},
        {"GetListaCliente",
         refusal_of("GetListaCliente",
                    [](S, S, S, std::int64_t, std::int32_t) { return JsonText{}; }),
         "vInicio is declared integer, the handler takes int64"},
        {"SincronizarPedido",
         refusal_of("SincronizarPedido", [](Json, std::int64_t) { return true; }),
         "vCodigoRetorno is var"},
        {"GerarPDF", refusal_of("GerarPDF", [](S, S, S, S, std::int32_t&) { return Bytes{}; }),
         "Size is declared int64, the handler takes integer"},
        {"EchoString", refusal_of("EchoString", [](std::string& v) { return v; }),
         "Value is an input"},
        {"EchoString", refusal_of("EchoString", [](S) { return true; }),
         "the result is declared string, the handler returns boolean"},
        {"MudaSQL", refusal_of("MudaSQL", [](S, S) { return std::string(); }),
         "the result is declared none"},
        {"Checa_Parametro", refusal_of("Checa_Parametro", [](S, bool, S) { return std::string(); }),
         "vCDSParametroTela is declared json, the handler takes string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.refusal.rfind(std::string(c.name) + ": ", 0), 0u) << c.refusal;
        EXPECT_NE(c.refusal.find(c.says), std::string::npos) << c.refusal;
    }

    MethodTable table = remote_interface();
    EXPECT_THROW(bind_method(table, "NoSuchMethod", [] {}), std::invalid_argument);
    EXPECT_THROW(bind_method(table, "echostring", [](S v) { return std::string(v); }),
                 std::invalid_argument);
}

}  // namespace
}  // namespace dero::server::rpc
