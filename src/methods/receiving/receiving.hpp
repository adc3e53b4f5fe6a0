#pragma once

// Goods receiving and purchase requests: the open stock entries a handheld
// checks (GetListaEspelho_Entrada and its JSON twin), the upload of the
// check with its lots (SincronizarEspelho) and the upload of purchase
// requests (SincronizarCompra). bind_receiving_methods() publishes them.

#include <cstdint>
#include <optional>
#include <string_view>

#include <boost/json/fwd.hpp>

#include "methods/shared/paged_list.hpp"
#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"
#include "transfer/utEspelho_Entrada.hpp"

namespace dero::methods::receiving {

using server::session::ServerModule;

// The entries that are neither closed nor cancelled and have no line checked
// yet, at most nine (the lowest entry numbers), each with its lines awaiting
// their check. vData and vCd_Operador are not used.
std::optional<transfer::TListaEspelho_Entrada> GetListaEspelho_Entrada(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The same list with the lines read with the fetch given (one statement per
// window, or one per entry).
std::optional<transfer::TListaEspelho_Entrada> espelho_entrada(ServerModule& module,
                                                               std::string_view vTipo,
                                                               std::int32_t vInicio,
                                                               std::int32_t vFim,
                                                               shared::ChildFetch fetch);

// The check of stock entries: counted quantities and the lots received.
// True once everything was committed.
bool SincronizarEspelho(ServerModule& module, const boost::json::value& JSONEspelho_Preenchido);

// Purchase requests with their lines. True once everything was committed.
bool SincronizarCompra(ServerModule& module, const boost::json::value& JSONCompra);

void bind_receiving_methods(server::rpc::MethodTable& table);

// The list's publication (part of bind_receiving_methods).
void bind_espelho_entrada(server::rpc::MethodTable& table);

}  // namespace dero::methods::receiving
