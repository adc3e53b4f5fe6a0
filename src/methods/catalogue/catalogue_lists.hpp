#pragma once

// The product catalogue a sales handheld loads: products, their groups,
// stock, bar codes awaited on goods receiving and pictures; and what prices
// an order away from the office: price tables, contract prices and quantity
// scales. Each is published with its JSON twin by bind_catalogue_methods().
//
// The operator code is a number in the database: a text that is not one is
// refused as a bad argument before any statement runs (an empty one selects
// nothing).

#include <cstdint>
#include <optional>
#include <string_view>

#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"
#include "transfer/utCodigo_Barra.hpp"
#include "transfer/utContratoProduto.hpp"
#include "transfer/utEscalonado.hpp"
#include "transfer/utEstoque.hpp"
#include "transfer/utGrupo_Produto.hpp"
#include "transfer/utImagem_Produto.hpp"
#include "transfer/utProduto.hpp"
#include "transfer/utTabela_Preco.hpp"

namespace dero::methods::catalogue {

using server::session::ServerModule;

// Active products sent to mobile in the groups granted to the operator, with
// the stock at the operator's stock location, by product code.
std::optional<transfer::TListaProduto> GetListaProduto(ServerModule& module, std::string_view vData,
                                                       std::string_view vCd_Operador,
                                                       std::string_view vTipo, std::int32_t vInicio,
                                                       std::int32_t vFim);

// The granted groups holding an active product stocked at the operator's
// location, by name.
std::optional<transfer::TListaGrupo_Produto> GetListaGrupo_Produto(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The stock of every active product of the granted groups (negative stock
// is 0), by product name.
std::optional<transfer::TListaEstoque> GetListaEstoque(ServerModule& module, std::string_view vData,
                                                       std::string_view vCd_Operador,
                                                       std::string_view vTipo, std::int32_t vInicio,
                                                       std::int32_t vFim);

// Product and package bar codes of the products awaiting their check on an
// open goods-receiving entry, whoever asks.
std::optional<transfer::TListaCodigo_Barra> GetListaCodigo_Barra(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The newest mobile picture of every product of the product list, recompressed
// and in Base64; the copies are left in Imagem_Mobile/<operator>.
std::optional<transfer::TListaImagem_Produto> GetListaImagem_Produto(ServerModule& module,
                                                                     std::string_view vCd_Operador,
                                                                     std::string_view vTipo,
                                                                     std::int32_t vInicio,
                                                                     std::int32_t vFim);

// The price-table groups valid today that the operator may apply.
std::optional<transfer::TListaTabela_Preco> GetListaTabela_Preco(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The contract items in force today for the customers of the operator.
std::optional<transfer::TListaContratoProduto> GetListaContratoProduto(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The products of the granted groups that have price steps, each with its
// steps by quantity.
std::optional<transfer::TListaEscalonado> GetListaEscalonado(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The same list with the steps read one product at a time, as it was first
// written. Kept to check and measure the batched way against.
std::optional<transfer::TListaEscalonado> GetListaEscalonadoPorLinha(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// Binds every list above and its GetJSONLista twin, registering its
// declaration.
void bind_catalogue_methods(server::rpc::MethodTable& table);

// Each list binds itself in its own file.
void bind_produto(server::rpc::MethodTable& table);
void bind_grupo_produto(server::rpc::MethodTable& table);
void bind_estoque(server::rpc::MethodTable& table);
void bind_codigo_barra(server::rpc::MethodTable& table);
void bind_imagem_produto(server::rpc::MethodTable& table);
void bind_tabela_preco(server::rpc::MethodTable& table);
void bind_contrato_produto(server::rpc::MethodTable& table);
void bind_escalonado(server::rpc::MethodTable& table);

}  // namespace dero::methods::catalogue
