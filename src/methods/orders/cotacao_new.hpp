#pragma once

// Service-control quotations (COTACAO_NEW) and their exit conference: the
// open quotations, their serial-controlled lines and the serial numbers that
// may leave (three paged lists), and the upload of the numbers scanned per
// line, which moves each unit out of stock against the line and rewrites the
// line's quantity, weight and value from the units now attached to it.

#include <cstdint>
#include <optional>
#include <string_view>

#include <boost/json/value.hpp>

#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"
#include "transfer/utCotacao_new.hpp"
#include "transfer/utNrSerie_Cotacao_new.hpp"
#include "transfer/utProdutos_Cotacao_new.hpp"

namespace dero::methods::orders {

std::optional<transfer::TListaCotacao_new> GetListaCotacao_new(
    server::session::ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

std::optional<transfer::TListaProdutos_Cotacao_new> GetListaProdutos_Cotacao_new(
    server::session::ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

std::optional<transfer::TListaNrSerie_Cotacao_new> GetListaNrSerie_Cotacao_new(
    server::session::ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// True when the whole conference was committed; JSON null gives False.
bool SincronizarCotacao_new(server::session::ServerModule& module,
                            const boost::json::value& JSONConferenciaSaida);

void bind_cotacao_new(server::rpc::MethodTable& table);

}  // namespace dero::methods::orders
