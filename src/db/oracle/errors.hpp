#pragma once

#include <dpi.h>

#include <string>
#include <string_view>

#include "db/error.hpp"

namespace dero::db::oracle {

// Whether an error means the session is gone (dropped by the server, killed,
// the network cut), so that the connection must open a new one. `message` is
// the full text ("ORA-03113: ...", "DPI-1080: ..."); `code` the ORA number;
// `sql_state` the state ODPI-C gave the error.
bool means_connection_lost(int code, std::string_view message, std::string_view sql_state = {});

// Whether a stored procedure's call failed because the procedure changed
// since it was described (recompiled, new signature, its package's state
// discarded), so that describing it again may let the call through.
bool means_description_outdated(int code);

// The interface's error for an error ODPI-C reported: Oracle's message as it
// is (trailing blanks removed), its ORA number as the code (0 for DPI- errors,
// whose number stays in the message).
DatabaseError to_database_error(const dpiErrorInfo& info);

// The one message shown when the Oracle client library cannot be loaded.
// `loader_message` is what ODPI-C said (DPI-1047 and the loader's reason).
std::string missing_client_message(std::string_view loader_message);

}  // namespace dero::db::oracle
