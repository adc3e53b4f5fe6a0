#pragma once

// Publishing a list method and its JSON twin.
//
// A list method is a plain function of the module and its typed arguments
// (texts as std::string_view, integers as std::int64_t) that returns the list
// or nullopt:
//
//   std::optional<TListaCliente> GetListaCliente(ServerModule&, std::string_view vData,
//                                                std::string_view vCd_Operador,
//                                                std::string_view vTipo, std::int64_t vInicio,
//                                                std::int64_t vFim);
//
//   bind_list<GetListaCliente>(table, "Cliente", transfer::ClienteToJSON);
//
// binds GetListaCliente and GetJSONListaCliente. Both answer the list in its
// JSON envelope (the twin is the list method followed by the conversion; no
// list is JSON null). The declared parameters of the two rows must match the
// function's, which bind_list checks when the server is put together.

#include <boost/json/parse.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"

namespace dero::methods::shared {

namespace detail {

template <class T>
struct list_signature;

template <class List, class... Args>
struct list_signature<std::optional<List> (*)(server::session::ServerModule&, Args...)> {
    using list_type = List;
    static constexpr std::size_t arity = sizeof...(Args);

    template <class A>
    static constexpr server::rpc::WireType wire_type() {
        using T = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<T, std::int64_t>)
            return server::rpc::WireType::Integer;
        else {
            static_assert(std::is_same_v<T, std::string_view> || std::is_same_v<T, std::string>,
                          "list arguments are texts or integers");
            return server::rpc::WireType::String;
        }
    }

    template <class A>
    static decltype(auto) argument(const server::rpc::Arguments& args, std::size_t i) {
        if constexpr (wire_type<A>() == server::rpc::WireType::Integer)
            return args.integer(i);
        else
            return std::string_view(args.text(i));
    }

    template <auto Method, std::size_t... I>
    static std::optional<List> call(server::session::ServerModule& module,
                                    const server::rpc::Arguments& args, std::index_sequence<I...>) {
        return Method(module, argument<Args>(args, I)...);
    }

    static void check(const server::rpc::Method& row) {
        constexpr server::rpc::WireType types[] = {wire_type<Args>()..., {}};
        bool same = row.parameters.size() == arity;
        for (std::size_t i = 0; same && i < arity; ++i)
            same = row.parameters[i].type == types[i] &&
                   row.parameters[i].direction == server::rpc::Direction::In;
        if (!same)
            throw std::logic_error(row.name + ": the declared parameters differ from the method's");
    }
};

}  // namespace detail

template <auto Method>
using list_of_method = typename detail::list_signature<decltype(Method)>::list_type;

template <auto Method>
void bind_list(server::rpc::MethodTable& table, std::string_view subject,
               std::string (*convert)(const std::optional<list_of_method<Method>>&)) {
    using Signature = detail::list_signature<decltype(Method)>;
    using List = list_of_method<Method>;
    for (const char* prefix : {"GetLista", "GetJSONLista"}) {
        const std::string name = prefix + std::string(subject);
        const auto* row = table.find(name);
        if (!row)
            throw std::logic_error(name + " is not part of the remote interface");
        Signature::check(*row);
        table.bind(name,
                   [convert](server::session::ServerModule& module,
                             server::rpc::Arguments& args) -> server::rpc::Value {
                       const std::optional<List> list = Signature::template call<Method>(
                           module, args, std::make_index_sequence<Signature::arity>());
                       return boost::json::parse(convert(list));
                   });
    }
}

}  // namespace dero::methods::shared
