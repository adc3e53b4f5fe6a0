#pragma once

// The order history of a sales representative's customers: the recent
// counter sales, budgets and open quotations with their lines, and then,
// for the documents of the last page sent, the lines still to deliver or
// returned. The second list reads the documents the first one remembered
// in the session's module, so a client calls them in that order.

#include <cstdint>
#include <optional>
#include <string_view>

#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"
#include "transfer/utHistorico_Itens.hpp"
#include "transfer/utHistorico_Pedido.hpp"

namespace dero::methods::orders {

std::optional<transfer::TListaHistorico_Pedido> GetListaHistorico_Pedido(
    server::session::ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vCd_Cliente, std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The same list with the lines read by one statement per document instead
// of one per window and kind of line; kept to check and measure against.
std::optional<transfer::TListaHistorico_Pedido> GetListaHistorico_PedidoPorDocumento(
    server::session::ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vCd_Cliente, std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

std::optional<transfer::TListaHistorico_Itens> GetListaHistorico_Itens(
    server::session::ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vCd_Cliente);

void bind_historico(server::rpc::MethodTable& table);

}  // namespace dero::methods::orders
