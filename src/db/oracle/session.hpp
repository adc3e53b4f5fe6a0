#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/oracle/bind_values.hpp"
#include "db/oracle/dpi_api.hpp"
#include "db/oracle/handles.hpp"
#include "db/oracle/settings.hpp"
#include "db/session.hpp"

namespace dero::db::oracle {

// One Oracle session through ODPI-C. Statements commit by themselves unless
// begin() was called; then they wait for commit() or rollback(). Every round
// trip is bounded by the settings' call timeout, and a session idle for a
// while is pinged before its next statement: outside a transaction a dead
// one is replaced at once, inside one the statement fails as a lost session.
class OracleSession : public Session {
  public:
    // Connects and sets the session's NLS settings; throws DatabaseError.
    OracleSession(const ConnectParams& params, const OracleSettings& settings,
                  const DpiApi& api = real_dpi());
    ~OracleSession() override;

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
    bool in_transaction() const override { return in_transaction_; }

  private:
    struct Bound {
        VarHandle var;
        dpiData* data = nullptr;
        BindPlan plan;
    };

    using Clock = std::chrono::steady_clock;

    // Opens the connection and applies the session settings.
    void open();
    // Pings a session idle for too long; see the class comment.
    void ensure_alive();
    void set_call_timeout(std::chrono::milliseconds timeout);
    DatabaseError last_error();
    void define_column(dpiStmt* stmt, std::uint32_t position, const dpiDataTypeInfo& info);
    StmtHandle prepare(std::string_view sql);
    Bound make_variable(BindPlan plan);
    std::vector<Bound> bind_statement(dpiStmt* stmt, const Binds& binds);
    // Executes; returns the number of query columns.
    std::uint32_t run(dpiStmt* stmt);
    // Executes a prepared query and fetches its rows within `limits` (zero
    // limits for none).
    ResultSet fetch_all(dpiStmt* stmt, const ReadOnlyLimits& limits);
    void check(int status);
    std::vector<Value> call_once(const ProcedureDescription& procedure,
                                 const std::vector<Value>& arguments);
    // After a commit or rollback: clears the transaction flag on success,
    // drops the session otherwise.
    void end_transaction(int status);
    // Whether the transaction of logical id `ltxid`, whose commit lost its
    // session, committed, asked on a new session; nothing when that cannot
    // be told.
    std::optional<bool> committed_on_lost_session(const std::string& ltxid);
    // Marks the session gone and throws `error` as a lost session's.
    [[noreturn]] void drop(const DatabaseError& error);

    const DpiApi& api_;
    ConnectParams params_;
    OracleSettings settings_;
    dpiContext* ctx_;
    ConnHandle conn_;
    Clock::time_point last_call_;
    bool in_transaction_ = false;
    bool lost_ = false;
    // Descriptions made again after a call found the procedure changed.
    std::map<std::string, ProcedureDescription, std::less<>>
        redescribed_;  // an error said the session is gone
};

}  // namespace dero::db::oracle
