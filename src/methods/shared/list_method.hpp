#pragma once

// Publishing a list method and its JSON twin.
//
// A list method is a plain function of the module and its typed arguments
// (texts as std::string_view, "integer" parameters as std::int32_t) that
// returns the list or nullopt:
//
//   std::optional<TListaCliente> GetListaCliente(ServerModule&, std::string_view vData,
//                                                std::string_view vCd_Operador,
//                                                std::string_view vTipo, std::int32_t vInicio,
//                                                std::int32_t vFim);
//
//   bind_list<GetListaCliente>(table, "Cliente", kClientes);
//
// binds GetListaCliente and GetJSONListaCliente through the typed binder
// (which checks the function against both declared rows) and registers the
// list's declaration (see list_registry.hpp). Both answer the list in its
// JSON envelope, written once in the reply's form (transfer::JsonForm::Utf8)
// and carried by the reply as it is; no list is JSON null.

#include <optional>
#include <string>
#include <string_view>

#include "methods/shared/list_registry.hpp"
#include "methods/shared/paged_list.hpp"
#include "server/rpc/typed_binder.hpp"
#include "server/session/server_module.hpp"
#include "transfer/json_writer.hpp"

namespace dero::methods::shared {

namespace detail {

template <class F>
struct list_function;

template <class List, class... Args>
struct list_function<std::optional<List> (*)(server::session::ServerModule&, Args...)> {
    template <auto Method>
    static auto handler() {
        return [](server::session::ServerModule& module, Args... args) {
            return server::rpc::JsonText{
                transfer::to_json(Method(module, args...), transfer::JsonForm::Utf8)};
        };
    }
};

}  // namespace detail

template <auto Method>
void bind_list(server::rpc::MethodTable& table, std::string_view subject) {
    using Function = detail::list_function<decltype(Method)>;
    for (const char* prefix : {"GetLista", "GetJSONLista"})
        server::rpc::bind_method(table, prefix + std::string(subject),
                                 Function::template handler<Method>());
}

// The same, registering the declaration the method runs.
template <auto Method, class Item>
void bind_list(server::rpc::MethodTable& table, std::string_view subject,
               const ListDeclaration<Item>& declaration) {
    bind_list<Method>(table, subject);
    register_list({.subject = std::string(subject),
                   .paged = declaration.paging != Paging::None,
                   .closing_line = declaration.closing_line,
                   .dashes = std::string(declaration.dashes)});
}

}  // namespace dero::methods::shared
