#include "db/factory/open_connection.hpp"

#include "db/oracle/driver.hpp"
#include "db/sqlite/engine.hpp"

namespace dero::db {

std::shared_ptr<Driver> driver_for(const ConnectParams& params) {
    if (sqlite::is_sqlite_connect_string(params.connect_string)) {
        // One driver for the process, so every connection shares the
        // registered routines and the per-file caches.
        static const auto driver = sqlite::make_sqlite_driver();
        return driver;
    }
    static const auto oracle = oracle::make_oracle_driver();
    return oracle;
}

std::unique_ptr<Connection> open_connection(const ConnectParams& params) {
    return std::make_unique<Connection>(driver_for(params), params);
}

}  // namespace dero::db
