#pragma once

// Inventory counting: the open inventories with their items, the bar codes
// that can be scanned in them, one scan, setting one item's count, and the
// upload of many counts. bind_inventory_methods() publishes them (the lists
// with their JSON twins).
//
// An inventory is open for counting while STATUS = 'A' and it has neither a
// closing nor a cancellation date. Every count a handheld records marks the
// product as locked by the inventory (PRODUTO.BLOQUEADO = 'I-<number>').

#include <cstdint>
#include <optional>
#include <string_view>

#include <boost/json/value.hpp>

#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"
#include "transfer/utInventario.hpp"
#include "transfer/utInventario_barra.hpp"

namespace dero::methods::inventory {

using server::session::ServerModule;

// The open inventories that have items, by number, each with its items by
// product name.
std::optional<transfer::TListaInventario> GetListaInventario(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// Every bar code that can be scanned in an open inventory: the products'
// own (one unit each) and their packages' (the package's quantity). A
// window ("I") returns every row.
std::optional<transfer::TListaInventario_barra> GetListaInventario_barra(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// One scan: finds the one product behind the code (package bar code,
// product bar code, serial number, then product code, original, additional
// code or bar code field) and adds the scanned quantity to the inventory's
// count of it, inserting the product when the inventory does not list it,
// and locks the product. False when no lookup finds exactly one product or
// the inventory is not open; nothing is written then.
bool RetornaQtdProdutoInventario(ServerModule& module, std::string_view vCodigoBusca,
                                 std::string_view vNrInventario);

// Sets the counted quantity of one inventory item (both counts) and locks
// the product. False, with nothing changed, when either update fails or the
// item's inventory is not open.
bool AtualizaProdutoInventario(ServerModule& module, std::string_view vNreg,
                               std::string_view vNrInventario, std::string_view vCdProduto,
                               std::string_view vQuantidade);

// Sets the counted quantities of many items in one transaction.
bool SincronizarInventario(ServerModule& module,
                           const boost::json::value& JSONInventario_Conferido);

void bind_inventario(server::rpc::MethodTable& table);
void bind_inventario_barra(server::rpc::MethodTable& table);

// Every method of the domain.
void bind_inventory_methods(server::rpc::MethodTable& table);

}  // namespace dero::methods::inventory
