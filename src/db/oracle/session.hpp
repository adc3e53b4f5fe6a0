#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "db/oracle/bind_values.hpp"
#include "db/oracle/handles.hpp"
#include "db/session.hpp"

namespace dero::db::oracle {

// One Oracle session through ODPI-C. Statements commit by themselves unless
// begin() was called; then they wait for commit() or rollback().
class OracleSession : public Session {
  public:
    // Connects and sets the session's NLS settings; throws DatabaseError.
    explicit OracleSession(const ConnectParams& params);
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

    StmtHandle prepare(std::string_view sql);
    Bound make_variable(BindPlan plan);
    std::vector<Bound> bind_statement(dpiStmt* stmt, const Binds& binds);
    // Executes; returns the number of query columns.
    std::uint32_t run(dpiStmt* stmt);
    // Executes a prepared query and fetches its rows within `limits` (zero
    // limits for none).
    ResultSet fetch_all(dpiStmt* stmt, const ReadOnlyLimits& limits);
    void check(int status);

    dpiContext* ctx_;
    ConnHandle conn_;
    bool in_transaction_ = false;
    bool lost_ = false;  // an error said the session is gone
};

}  // namespace dero::db::oracle
