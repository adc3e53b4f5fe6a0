#pragma once

#include <memory>

#include "db/connection.hpp"

namespace dero::db {

// The driver the configuration's connect string names: "sqlite:<path>" selects
// the embedded engine (a relative path is taken from the working folder);
// anything else is an Oracle connect string (TNS alias or Easy Connect).
std::shared_ptr<Driver> driver_for(const ConnectParams& params);

// A connection (not yet connected) through driver_for.
std::unique_ptr<Connection> open_connection(const ConnectParams& params);

}  // namespace dero::db
