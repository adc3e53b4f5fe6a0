#pragma once

// Waste collection: the lists a collection crew downloads (the collections
// still to be checked and what checking them needs) and the upload of a
// check. None of the lists depends on the operator or the date: every crew
// receives the same rows. bind_collection_methods() publishes the lists with
// their JSON twins and SincronizarColeta.

#include <cstdint>
#include <optional>
#include <string_view>

#include <boost/json/value.hpp>

#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"
#include "transfer/utColeta.hpp"
#include "transfer/utColetaNota.hpp"
#include "transfer/utColetaProduto.hpp"
#include "transfer/utColetaProdutoCliente.hpp"
#include "transfer/utColetaTipo.hpp"
#include "transfer/utItemColetaReciclado.hpp"
#include "transfer/utItemColetaResiduo.hpp"

namespace dero::methods::collection {

using server::session::ServerModule;

// The open collections of the view V_COLETA_MOBILE by code. vTipoColeta "S"
// keeps those with residue items still unchecked, "R" those with recyclable
// items still unchecked, and gives each its check status; any other kind
// lists every collection with an empty status.
std::optional<transfer::TListaColeta> GetListaColeta(ServerModule& module, std::string_view vData,
                                                     std::string_view vCd_Operador,
                                                     std::string_view vTipoColeta,
                                                     std::string_view vTipo, std::int32_t vInicio,
                                                     std::int32_t vFim);

// The active notes a checker may attach to a recyclable item.
std::optional<transfer::TListaColetaNota> GetListaColetaNota(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The active classification types of recyclable items.
std::optional<transfer::TListaColetaTipo> GetListaColetaTipo(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The products that can be collected.
std::optional<transfer::TListaColetaProduto> GetListaColetaProduto(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The products collected per customer, with the contract flag.
std::optional<transfer::TListaColetaProdutoCliente> GetListaColetaProdutoCliente(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The recyclable items of the collections.
std::optional<transfer::TListaItemColetaReciclado> GetListaItemColetaReciclado(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The residue items of the collections.
std::optional<transfer::TListaItemColetaResiduo> GetListaItemColetaResiduo(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// Writes the check of one or more collections in one transaction, photos
// included. True when everything was written and committed; False for JSON
// null or when anything failed (nothing of the call is kept then). JSON
// that cannot be read as a collection check aborts the call.
bool SincronizarColeta(ServerModule& module, const boost::json::value& JSONColetaConferido);

void bind_coleta(server::rpc::MethodTable& table);
void bind_coleta_nota(server::rpc::MethodTable& table);
void bind_coleta_tipo(server::rpc::MethodTable& table);
void bind_coleta_produto(server::rpc::MethodTable& table);
void bind_coleta_produto_cliente(server::rpc::MethodTable& table);
void bind_item_coleta_reciclado(server::rpc::MethodTable& table);
void bind_item_coleta_residuo(server::rpc::MethodTable& table);

// Every method of the domain.
void bind_collection_methods(server::rpc::MethodTable& table);

}  // namespace dero::methods::collection
