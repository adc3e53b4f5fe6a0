#pragma once

// The embedded Oracle-compatible engine on SQLite, as a db::Driver.
//
//   auto driver = dero::db::sqlite::make_sqlite_driver();
//   dero::db::Connection c(driver, {"sqlite:demo.db", "", "", working_folder});
//
// Every connection on one database file shares that file's catalogue,
// translation cache and sequences; any number of connections (threads or
// processes) may work on one file at once.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "db/session.hpp"
#include "db/sqlite/routines.hpp"
#include "regional/date_time.hpp"

namespace dero::db::sqlite {

struct EngineOptions {
    // Where SYSDATE takes the time from, read once per statement.
    std::function<DateTime()> clock = [] { return DateTime::now(); };
    // How long a statement waits for a database another connection holds
    // locked before it reports the database as busy.
    std::chrono::milliseconds busy_timeout{10'000};
    // The stored functions and procedures the sessions see.
    std::shared_ptr<Routines> routines = shared_routines();
};

std::shared_ptr<Driver> make_sqlite_driver(EngineOptions options = {});

// True for connect strings this engine serves ("sqlite:<path>").
bool is_sqlite_connect_string(std::string_view connect_string);

// The database file a connect string names: the text after "sqlite:", taken
// from the working folder when relative. Throws DatabaseError when empty.
std::filesystem::path database_path(const ConnectParams& params);

}  // namespace dero::db::sqlite
