#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/session.hpp"

namespace dero::db {

// The database connection every method uses. It opens its session lazily:
// construction never fails, the first statement connects, and after an error
// that lost the session the next statement connects again. Procedure
// descriptions are cached for the connection's life.
class Connection {
  public:
    Connection(std::shared_ptr<Driver> driver, ConnectParams params);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void connect();  // throws DatabaseError
    void disconnect();
    bool connected() const { return session_ != nullptr; }
    const ConnectParams& params() const { return params_; }

    ResultSet query(std::string_view sql, const Binds& binds = {});
    std::int64_t execute(std::string_view sql, const Binds& binds = {});
    // A query whose text comes from a client: read-only and bounded (see
    // Session::query_read_only).
    ResultSet query_read_only(std::string_view sql, const Binds& binds,
                              const ReadOnlyLimits& limits);

    const ProcedureDescription& describe_procedure(std::string_view name);
    // Values by position from 0; positions not given are NULL. Returns the
    // value of every position after the call.
    std::vector<Value> call_procedure(std::string_view name, const std::vector<Value>& arguments);

    void begin();
    void commit();
    void rollback();
    bool in_transaction() const;

  private:
    Session& session();
    template <typename F>
    auto run(F&& f) -> decltype(f(std::declval<Session&>()));

    std::shared_ptr<Driver> driver_;
    ConnectParams params_;
    std::unique_ptr<Session> session_;
    std::map<std::string, ProcedureDescription, std::less<>> procedures_;
};

// A stored procedure prepared for a call, addressed by position as the
// original's stored-procedure component: set values, execute, read values back.
class StoredProcedure {
  public:
    StoredProcedure(Connection& connection, std::string name);

    std::size_t parameter_count() const { return description_->parameters.size(); }
    const ProcedureParameter& parameter(std::size_t position) const;
    void set(std::size_t position, Value value);  // throws DatabaseError when out of range
    void clear();                                 // every position back to NULL
    void execute();
    const Value& get(std::size_t position) const;

  private:
    Connection& connection_;
    const ProcedureDescription* description_;
    std::vector<Value> values_;
};

}  // namespace dero::db
