#pragma once

// The upload of the sales documents recorded on a handheld: each becomes a
// quotation, service-control quotation, counter sale or budget of the back
// office through the database's order procedures, in one transaction.

#include <cstdint>

#include <boost/json/value.hpp>

#include "server/session/server_module.hpp"

namespace dero::methods::orders {

// Returns True when every document was written and committed; False for
// JSON null or when anything failed (nothing of the call is kept then).
// `vCodigoRetorno` receives the number of each document written, so it ends
// with the last one; it keeps its value when no document got that far.
// JSON that cannot be read as a document list aborts the call
// (an Aborted dero::Error) after its log line.
bool SincronizarPedido(server::session::ServerModule& module, const boost::json::value& JSONPedido,
                       std::int64_t& vCodigoRetorno);

}  // namespace dero::methods::orders
