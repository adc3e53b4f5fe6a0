#pragma once

// The carrier's side of deliveries: the delivery list with its items,
// volumes and contents, the reference lists that go with it, the delivery
// upload, the designation of deliveries to a carrier, absences and mileage.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "methods/shared/paged_list.hpp"
#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"
#include "transfer/utCliente.hpp"
#include "transfer/utEndereco_Logistica.hpp"
#include "transfer/utFornecedor.hpp"
#include "transfer/utLogistica.hpp"
#include "transfer/utTransportadora.hpp"
#include "transfer/utVeiculoTransportadora.hpp"

namespace dero::methods::deliveries {

using server::session::ServerModule;

// Every list takes (vData, vCd_Transportadora, vTipo, vInicio, vFim); vData
// is not used, and the carrier list does not use the carrier either.
std::optional<transfer::TListaCliente> GetListaClienteLogistica(ServerModule&, std::string_view,
                                                                std::string_view, std::string_view,
                                                                std::int32_t, std::int32_t);
std::optional<transfer::TListaEndereco_Logistica> GetListaEndereco_Logistica(
    ServerModule&, std::string_view, std::string_view, std::string_view, std::int32_t,
    std::int32_t);
std::optional<transfer::TListaFornecedor> GetListaFornecedorLogistica(ServerModule&,
                                                                      std::string_view,
                                                                      std::string_view,
                                                                      std::string_view,
                                                                      std::int32_t, std::int32_t);
std::optional<transfer::TListaTransportadora> GetListaTransportadora(ServerModule&,
                                                                     std::string_view,
                                                                     std::string_view,
                                                                     std::string_view, std::int32_t,
                                                                     std::int32_t);
std::optional<transfer::TListaVeiculoTransportadora> GetListaVeiculoTransportadora(
    ServerModule&, std::string_view, std::string_view, std::string_view, std::int32_t,
    std::int32_t);

// The list of a carrier's designated deliveries; row calls mark the
// deliveries they send.
std::optional<transfer::TListaLogistica> GetListaLogistica(ServerModule&, std::string_view vData,
                                                           std::string_view vCd_Transportadora,
                                                           std::string_view vTipo,
                                                           std::int32_t vInicio, std::int32_t vFim);
// The same with the items, volumes and contents read delivery by delivery
// (and volume by volume): the way to check and measure the list against.
std::optional<transfer::TListaLogistica> GetListaLogisticaPorEntrega(
    ServerModule&, std::string_view vData, std::string_view vCd_Transportadora,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The text of one delivery's item statement, its values as quoted literals.
std::string RetornaSQLItensLogistica(std::string_view vCdLogistica, std::string_view vTipoVenda,
                                     std::string_view vNrVenda);

namespace detail {

// The lists that take the carrier's code as their one value.
template <class List, class Item>
std::optional<List> carrier_list(std::vector<Item> List::*array, ServerModule& module,
                                 const shared::ListDeclaration<Item>& declaration,
                                 std::string_view vCd_Transportadora, std::string_view vTipo,
                                 std::int32_t vInicio, std::int32_t vFim,
                                 shared::ChildFetch fetch = shared::ChildFetch::PerWindow) {
    return shared::list_of(array, module, declaration,
                           {{"CD_TRANSPORTADORA", db::Value(std::string(vCd_Transportadora))}},
                           shared::Page::of(vTipo, vInicio, vFim), fetch);
}

void bind_cliente_logistica(server::rpc::MethodTable& table);
void bind_endereco_logistica(server::rpc::MethodTable& table);
void bind_fornecedor_logistica(server::rpc::MethodTable& table);
void bind_transportadora(server::rpc::MethodTable& table);
void bind_veiculo_transportadora(server::rpc::MethodTable& table);
void bind_logistica(server::rpc::MethodTable& table);

}  // namespace detail

void bind_deliveries_methods(server::rpc::MethodTable& table);

}  // namespace dero::methods::deliveries
