#pragma once

#include <dpi.h>

#include <filesystem>

#include "db/error.hpp"

namespace dero::db::oracle {

// The process's ODPI-C context. Creating it loads the Oracle client library;
// when that fails nothing is kept, so a later call tries again (after the
// administrator installed the client). The Oracle client reads its network
// configuration (tnsnames.ora, sqlnet.ora) from `config_folder`; the client is
// set up once per process, so the folder of the first successful call holds
// for the process's life. Throws DatabaseError with the message of
// missing_client_message() when the library cannot be loaded.
dpiContext* context(const std::filesystem::path& config_folder);

// The error ODPI-C recorded for the calling thread's last failed call.
DatabaseError last_error(dpiContext* ctx);

// Throws last_error() when an ODPI-C call failed.
inline void check(dpiContext* ctx, int status) {
    if (status != DPI_SUCCESS)
        throw last_error(ctx);
}

}  // namespace dero::db::oracle
