#pragma once

// One connection of the embedded engine: runs Oracle-dialect statements
// through the translator on its own SQLite connection.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/session.hpp"
#include "db/sqlite/database.hpp"
#include "db/sqlite/engine.hpp"
#include "db/sqlite/functions.hpp"
#include "db/sqlite/handle.hpp"
#include "db/sqlite/statement_cache.hpp"

namespace dero::db::sqlite::engine {

class EngineSession final : public Session, private Catalog {
  public:
    // `create`: make the database file when it does not exist.
    EngineSession(std::shared_ptr<Database> database, const EngineOptions& options,
                  bool create = true);
    ~EngineSession() override;

    ResultSet query(std::string_view sql, const Binds& binds) override;
    std::int64_t execute(std::string_view sql, const Binds& binds) override;
    ResultSet query_read_only(std::string_view sql, const Binds& binds,
                              const ReadOnlyLimits& limits) override;
    ProcedureDescription describe_procedure(std::string_view name) override;
    std::vector<Value> call_procedure(const ProcedureDescription& procedure,
                                      const std::vector<Value>& arguments) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool in_transaction() const override { return explicit_transaction_; }

    // The sequence functions of this connection.
    std::int64_t next_value(std::string_view sequence);
    std::int64_t current_value(std::string_view sequence) const;

  private:
    // Catalog, as the translator sees this database.
    std::optional<std::vector<CatalogColumn>> columns(std::string_view table) const override;
    bool is_sequence(std::string_view name) const override;
    const FunctionSignature* function(std::string_view name) const override;

    Stamp stamp() const;
    std::shared_ptr<const Translation> translation(std::string_view sql);
    ResultSet run(std::string_view sql, const Binds& binds, bool fetch, std::int64_t& changes);
    // Binds, steps and reads the rows of a prepared statement; at most
    // `max_rows` rows when that is not zero.
    ResultSet run_prepared(sqlite3_stmt* stmt, const Translation& t, const Binds& binds, bool fetch,
                           std::int64_t& changes, std::size_t max_rows = 0);
    void run_definition(const Translation& t);
    void step_all(sqlite3_stmt* stmt, const Translation& t, bool fetch, ResultSet& result,
                  std::size_t max_rows);
    // Throws the read-only refusal while a client's query runs.
    void refuse_when_read_only(std::string_view what);
    void register_routines();
    void check_transaction();
    // Throws (connection lost) after rolling back when the file this
    // connection has open is no longer the database file on disk: what it
    // wrote there could never be read again. `what` says what was undone.
    void check_file(std::string_view what);
    void after_error();
    // Opens a writing transaction with `sql` once this connection's turn
    // among the process's writers has come.
    void begin_writing(const char* sql);
    // Gives the turn back once SQLite's transaction has ended (by commit,
    // rollback, or on its own after an error).
    void release_turn_if_ended();
    bool writing_transaction() const { return explicit_transaction_ || call_depth_ > 0; }

    std::shared_ptr<Database> database_;
    EngineOptions options_;
    FunctionContext context_;  // before the connection: its functions read it
    DatabaseHandle db_;
    StatementCache statements_;  // after the connection: finalized first
    std::uint64_t routines_registered_ = ~std::uint64_t{0};
    std::map<std::string, std::int64_t, std::less<>> current_values_;
    bool explicit_transaction_ = false;
    // Set when SQLite ended the explicit transaction by itself after an
    // error: statements are refused until the caller rolls back, so that no
    // later statement commits on its own what was meant to be part of it.
    bool transaction_lost_ = false;
    int depth_ = 0;                       // statements running (stored functions nest them)
    int call_depth_ = 0;                  // procedure calls running
    bool holds_turn_ = false;             // among the writers of the database file
    bool read_only_ = false;              // a client's query runs (query_read_only)
    std::optional<std::string> refused_;  // what it tried that a read-only query may not
};

}  // namespace dero::db::sqlite::engine
