#pragma once

// What the carrier's client sends: delivery results, failed attempts,
// odometer readings (each one transaction, pictures all-or-nothing with
// it), and the designation of deliveries to the carrier by a key.

#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "server/session/server_module.hpp"

namespace dero::methods::deliveries {

using server::session::ServerModule;

bool SincronizarLogistica(ServerModule& module, const boost::json::value& JSONLogistica);
bool SincronizarLogisticaAusencia(ServerModule& module,
                                  const boost::json::value& JSONLogisticaAusencia);
bool SincronizarKM_Informado(ServerModule& module, const boost::json::value& JSONKM_Informado);

// vChave: a two-letter prefix, two digits (a quote-order's version) and a
// code. The answer's first character is "0" (designated) or "1" (nothing
// found); a malformed key is a BadArgument error.
std::string DesignaLogisticaTransportadora(ServerModule& module, std::string_view vCdTransportadora,
                                           std::string_view vChave);

}  // namespace dero::methods::deliveries
