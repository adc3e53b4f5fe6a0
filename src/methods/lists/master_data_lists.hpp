#pragma once

// The master-data lists a mobile device loads before any work: customers,
// operators, modules, parameters, basic data, dynamic sale fields, payment
// forms, services and cancellation reasons. Each is published with its JSON
// twin by bind_master_data_lists().

#include <cstdint>
#include <optional>
#include <string_view>

#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"
#include "transfer/utCliente.hpp"
#include "transfer/utDadosBasico.hpp"
#include "transfer/utDinamico.hpp"
#include "transfer/utModulo.hpp"
#include "transfer/utOperador.hpp"
#include "transfer/utPagamento.hpp"
#include "transfer/utParametro.hpp"
#include "transfer/utServico.hpp"
#include "transfer/utStatusCancela.hpp"

namespace dero::methods::lists {

using server::session::ServerModule;

// The operator's mobile customers and the walk-in customer, by customer
// code, each with its addresses and contacts. Throws a BadArgument
// dero::Error when vCd_Operador is not a number.
std::optional<transfer::TListaCliente> GetListaCliente(ServerModule& module, std::string_view vData,
                                                       std::string_view vCd_Operador,
                                                       std::string_view vTipo, std::int32_t vInicio,
                                                       std::int32_t vFim);

// The same list with the children read one customer at a time (two
// statements per customer), as the list was first written. Kept to check
// and measure the batched way against.
std::optional<transfer::TListaCliente> GetListaClientePorLinha(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

std::optional<transfer::TListaOperador> GetListaOperador(ServerModule& module,
                                                         std::string_view vData,
                                                         std::string_view vCd_Operador,
                                                         std::string_view vTipo,
                                                         std::int32_t vInicio, std::int32_t vFim);

std::optional<transfer::TListaModulo> GetListaModulo(ServerModule& module, std::string_view vData,
                                                     std::string_view vCd_Operador,
                                                     std::string_view vTipo, std::int32_t vInicio,
                                                     std::int32_t vFim);

std::optional<transfer::TListaParametro> GetListaParametro(ServerModule& module,
                                                           std::string_view vModulo);

std::optional<transfer::TListaDadosBasico> GetListaDadosBasico(ServerModule& module,
                                                               std::string_view vData,
                                                               std::string_view vCd_Operador);

std::optional<transfer::TListaDinamico> GetListaDinamico(ServerModule& module,
                                                         std::string_view vData,
                                                         std::string_view vCd_Operador);

std::optional<transfer::TListaPagamento> GetListaPagamento(ServerModule& module,
                                                           std::string_view vData,
                                                           std::string_view vCd_Operador,
                                                           std::string_view vTipo,
                                                           std::int32_t vInicio, std::int32_t vFim);

std::optional<transfer::TListaServico> GetListaServico(ServerModule& module, std::string_view vData,
                                                       std::string_view vCd_Operador,
                                                       std::string_view vTipo, std::int32_t vInicio,
                                                       std::int32_t vFim);

std::optional<transfer::TListaStatusCancela> GetListaStatusCancela(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// Binds every list above and its GetJSONLista twin, registering its
// declaration.
void bind_master_data_lists(server::rpc::MethodTable& table);

// Each list binds itself in its own file.
void bind_cliente(server::rpc::MethodTable& table);
void bind_operador(server::rpc::MethodTable& table);
void bind_modulo(server::rpc::MethodTable& table);
void bind_parametro(server::rpc::MethodTable& table);
void bind_dados_basico(server::rpc::MethodTable& table);
void bind_dinamico(server::rpc::MethodTable& table);
void bind_pagamento(server::rpc::MethodTable& table);
void bind_servico(server::rpc::MethodTable& table);
void bind_status_cancela(server::rpc::MethodTable& table);

}  // namespace dero::methods::lists
