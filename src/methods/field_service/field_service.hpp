#pragma once

// Field service: the technicians, the service orders a technician works on
// (service lines with his appropriations, their worked intervals, the
// equipment and the customer's signature) and the upload of what he
// recorded on the device.

#include <cstdint>
#include <optional>
#include <string_view>

#include <boost/json/fwd.hpp>

#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"
#include "transfer/utOperadorTecnica.hpp"
#include "transfer/utOrdemServico.hpp"

namespace dero::methods::field_service {

using server::session::ServerModule;

// Every active operator enabled for the handheld and for service
// appropriation, whoever asks.
std::optional<transfer::TListaOperadorTecnica> GetListaOperadorTecnica(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim);

// The open service lines that concern the technician vCd_Operador (of one
// new-style quotation when vCdOrdemServico is given), by line number, each
// with his open appropriations and their intervals, the equipment and the
// signature collected. Throws a BadArgument dero::Error when vCd_Operador is
// not a number.
std::optional<transfer::TListaOrdemServico> GetListaOrdemServico(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::string_view vCdOrdemServico, std::int32_t vInicio,
    std::int32_t vFim);

// The same list with the children read one order at a time (equipment and
// appropriations per order, intervals per appropriation), as the list was
// first written. Kept to check and measure the batched way against.
std::optional<transfer::TListaOrdemServico> GetListaOrdemServicoPorLinha(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::string_view vCdOrdemServico, std::int32_t vInicio,
    std::int32_t vFim);

// Writes what the devices recorded: new appropriations (their planned end
// from the database), updated ones, their worked intervals, the signature
// and the photos of each order, all in one transaction with the picture
// files. True when everything was written; False for JSON null or when
// anything failed (nothing of the call is kept then). JSON that cannot be
// read aborts the call.
bool SincronizarApropriacao(ServerModule& module, const boost::json::value& JSONOrdemServico);

// Attaches every field service method and its JSON twin to its row of the
// remote interface.
void bind_field_service_methods(server::rpc::MethodTable& table);

// Each method binds itself in its own file.
void bind_operador_tecnica(server::rpc::MethodTable& table);
void bind_ordem_servico(server::rpc::MethodTable& table);
void bind_sincronizar_apropriacao(server::rpc::MethodTable& table);

}  // namespace dero::methods::field_service
