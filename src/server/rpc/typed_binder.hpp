#pragma once

// Binding a plain function (or lambda) to a row of the remote interface.
//
// The handler's own signature says what the method takes and gives:
//
//   bool SincronizarPedido(ServerModule&, const boost::json::value& JSONPedido,
//                          std::int64_t& vCodigoRetorno);
//
//   bind_method(table, "SincronizarPedido", SincronizarPedido);
//
// The module comes first when the handler needs it. Each further parameter is
// one declared parameter, in order:
//
//   declared            handler parameter
//   string              std::string_view, std::string, const std::string&
//   integer             std::int32_t
//   int64               std::int64_t
//   boolean             bool
//   json                const boost::json::value&
//   out/var <type>      a non-const reference to the type's C++ type
//                       (std::string&, std::int32_t&, std::int64_t&, bool&)
//
// A var parameter arrives with the client's value (or zero), an out one with
// zero; what the handler leaves there is sent back. The result: void (none),
// bool, std::string, std::int32_t, std::int64_t, JsonText (JSON written
// beforehand) or boost::json::value (json), Bytes (stream).
//
// bind_method compares this with the declared row (name, count, types,
// in/out/var, result) and throws std::logic_error naming the difference, so a
// mismatch stops the server at start-up instead of failing a call.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/json/value.hpp>

#include "server/rpc/method_table.hpp"

namespace dero::server::rpc {

// What one handler parameter stands for.
struct ParameterShape {
    WireType type = WireType::None;
    bool reference = false;  // out or var
};

// Throws std::logic_error when the handler's shape differs from the row's.
void check_binding(const Method& row, const std::vector<ParameterShape>& parameters,
                   WireType result);

namespace binder {

template <class F>
struct signature : signature<decltype(&F::operator())> {};
template <class R, class... A>
struct signature<R (*)(A...)> {
    using result = R;
    using arguments = std::tuple<A...>;
};
template <class R, class... A>
struct signature<R(A...)> : signature<R (*)(A...)> {};
template <class C, class R, class... A>
struct signature<R (C::*)(A...) const> : signature<R (*)(A...)> {};
template <class C, class R, class... A>
struct signature<R (C::*)(A...)> : signature<R (*)(A...)> {};

template <class A>
inline constexpr bool is_module_v =
    std::is_same_v<std::remove_cvref_t<A>, session::ServerModule>&& std::is_lvalue_reference_v<A>;

template <class A>
inline constexpr bool is_reference_v =
    std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

template <class T>
struct always_false : std::false_type {};

// The wire type of a handler parameter's C++ type.
template <class A>
constexpr WireType wire_type_of() {
    using T = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<T, std::string_view> || std::is_same_v<T, std::string>)
        return WireType::String;
    else if constexpr (std::is_same_v<T, bool>)
        return WireType::Boolean;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return WireType::Integer;
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return WireType::Int64;
    else if constexpr (std::is_same_v<T, boost::json::value>)
        return WireType::Json;
    else
        static_assert(always_false<T>::value, "no remote type for this parameter type");
}

template <class R>
constexpr WireType result_type_of() {
    if constexpr (std::is_void_v<R>)
        return WireType::None;
    else if constexpr (std::is_same_v<R, JsonText>)
        return WireType::Json;
    else if constexpr (std::is_same_v<R, Bytes>)
        return WireType::Stream;
    else
        return wire_type_of<R>();
}

// Where a reference parameter lives during the call.
template <class A>
using slot_t = std::conditional_t<is_reference_v<A>, std::remove_cvref_t<A>, std::monostate>;

template <class A>
slot_t<A> initial_slot(const Arguments& args, std::size_t i) {
    if constexpr (!is_reference_v<A>) {
        return {};
    } else {
        using T = std::remove_cvref_t<A>;
        const Value& v = args[i];
        if constexpr (std::is_same_v<T, std::int32_t>) {
            const auto* n = std::get_if<std::int64_t>(&v);
            return n ? static_cast<std::int32_t>(*n) : 0;
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            const auto* n = std::get_if<std::int64_t>(&v);
            return n ? *n : 0;
        } else {
            const auto* t = std::get_if<T>(&v);
            return t ? *t : T{};
        }
    }
}

// The value handed to the handler for parameter i.
template <class A, class Slot>
decltype(auto) argument(const Arguments& args, std::size_t i, Slot& slot) {
    using T = std::remove_cvref_t<A>;
    if constexpr (is_reference_v<A>)
        return (slot);
    else if constexpr (std::is_same_v<T, std::string_view>)
        return std::string_view(args.text(i));
    else if constexpr (std::is_same_v<T, std::string>)
        return args.text(i);
    else if constexpr (std::is_same_v<T, bool>)
        return args.boolean(i);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return static_cast<std::int32_t>(args.integer(i));
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return args.integer(i);
    else
        return args.json(i);
}

template <class A, class Slot>
void send_back(Arguments& args, std::size_t i, Slot& slot) {
    if constexpr (is_reference_v<A>) {
        using T = std::remove_cvref_t<A>;
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
            args.set(i, std::int64_t{slot});
        else
            args.set(i, std::move(slot));
    }
}

template <class R>
Value to_value(R&& result) {
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
        return std::int64_t{result};
    else
        return Value(std::forward<R>(result));
}

// Splits the handler's parameters into the module (optional) and the rest.
template <class Tuple>
struct parameters;
template <class First, class... Rest>
requires is_module_v<First>
struct parameters<std::tuple<First, Rest...>> {
    static constexpr bool takes_module = true;
    using remote = std::tuple<Rest...>;
};
template <class... A>
struct parameters<std::tuple<A...>> {
    static constexpr bool takes_module = false;
    using remote = std::tuple<A...>;
};

template <class F, class R, bool Module, class... A, std::size_t... I>
Handler make_handler(F f, std::tuple<A...>*, std::index_sequence<I...>) {
    return [f = std::move(f)](session::ServerModule& module, Arguments& args) -> Value {
        (void)module;
        (void)args;
        std::tuple<slot_t<A>...> slots{initial_slot<A>(args, I)...};
        auto call = [&]() -> decltype(auto) {
            if constexpr (Module)
                return f(module, argument<A>(args, I, std::get<I>(slots))...);
            else
                return f(argument<A>(args, I, std::get<I>(slots))...);
        };
        if constexpr (std::is_void_v<R>) {
            call();
            (send_back<A>(args, I, std::get<I>(slots)), ...);
            return {};
        } else {
            Value result = to_value(call());
            (send_back<A>(args, I, std::get<I>(slots)), ...);
            return result;
        }
    };
}

template <class... A>
std::vector<ParameterShape> shapes_of(std::tuple<A...>*) {
    return {ParameterShape{wire_type_of<A>(), is_reference_v<A>}...};
}

}  // namespace binder

// Binds `handler` to the declared row `name` after checking its signature
// against the row (see above). Throws std::invalid_argument for a name that
// is not declared, std::logic_error for a signature that does not match.
template <class F>
void bind_method(MethodTable& table, std::string_view name, F handler, Runs runs = Runs::OnWorker) {
    using Signature = binder::signature<std::remove_cvref_t<F>>;
    using R = typename Signature::result;
    using Split = binder::parameters<typename Signature::arguments>;
    using Remote = typename Split::remote;
    const Method* row = table.find(name);
    if (!row || row->name != name)
        throw std::invalid_argument("no such remote method: " + std::string(name));
    check_binding(*row, binder::shapes_of(static_cast<Remote*>(nullptr)),
                  binder::result_type_of<R>());
    table.bind(name,
               binder::make_handler<std::remove_cvref_t<F>, R, Split::takes_module>(
                   std::move(handler), static_cast<Remote*>(nullptr),
                   std::make_index_sequence<std::tuple_size_v<Remote>>()),
               runs);
}

}  // namespace dero::server::rpc
