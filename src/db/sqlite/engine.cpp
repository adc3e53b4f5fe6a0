/*
 * Turns "sqlite:<path>" connect strings into sessions of the embedded engine. make_sqlite_driver
 * wraps the options in a driver, and each open call does three things: it resolves the file with
 * database_path, gets the engine::Database for that file with the busy timeout, and hands it to a
 * new EngineSession. The prefix is matched case-insensitively, so "SQLITE:x.db" is accepted as
 * well.
 */
#include "db/sqlite/engine.hpp"

#include <cctype>

#include "db/error.hpp"
#include "db/sqlite/engine_session.hpp"

namespace dero::db::sqlite {

namespace {

constexpr std::string_view kPrefix = "sqlite:";

class EngineDriver final : public Driver {
  public:
    // The options may arrive with an empty routine set or clock. Both are filled in here, so
    // sessions never call an empty function.
    explicit EngineDriver(EngineOptions options) : options_(std::move(options)) {
        if (!options_.routines)
            options_.routines = shared_routines();
        if (!options_.clock)
            options_.clock = [] { return DateTime::now(); };
    }

    std::unique_ptr<Session> open(const ConnectParams& params) override {
        auto file = database_path(params);
        auto database = engine::Database::of(file, options_.busy_timeout);
        return std::make_unique<engine::EngineSession>(std::move(database), options_,
                                                       params.create_if_missing);
    }

  private:
    EngineOptions options_;
};

}  // namespace

std::shared_ptr<Driver> make_sqlite_driver(EngineOptions options) {
    return std::make_shared<EngineDriver>(std::move(options));
}

bool is_sqlite_connect_string(std::string_view connect_string) {
    if (connect_string.size() < kPrefix.size())
        return false;
    // kPrefix is lowercase, so each character is lowered before comparing. For example,
    // "SQLite:a.db" passes.
    for (std::size_t i = 0; i < kPrefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(connect_string[i])) != kPrefix[i])
            return false;
    return true;
}

std::filesystem::path database_path(const ConnectParams& params) {
    if (!is_sqlite_connect_string(params.connect_string))
        throw DatabaseError("not an embedded database connect string: " + params.connect_string);
    std::filesystem::path file(params.connect_string.substr(kPrefix.size()));
    if (file.empty())
        throw DatabaseError("the connect string names no database file: " + params.connect_string);
    // For example, "sqlite:demo.db" with working folder /w gives /w/demo.db. An absolute path
    // ignores the folder.
    if (file.is_relative() && !params.working_folder.empty())
        file = params.working_folder / file;
    return file;
}

}  // namespace dero::db::sqlite
