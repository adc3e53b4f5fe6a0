#pragma once

#include <memory>

#include "db/session.hpp"

namespace dero::db::oracle {

// The Oracle driver: ConnectParams::connect_string is a TNS alias (looked up
// in tnsnames.ora of the working folder) or an Easy Connect string
// (host:port/service). The Oracle client library is loaded on the first
// connection; without it opening fails with a DatabaseError that tells what
// to install.
std::shared_ptr<Driver> make_oracle_driver();

}  // namespace dero::db::oracle
