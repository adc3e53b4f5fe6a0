#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/binds.hpp"
#include "db/procedure.hpp"
#include "db/read_only.hpp"
#include "db/result_set.hpp"

namespace dero::db {

// What a connection is opened with: the configuration's SERVER value, user and
// password, and the working folder (relative database paths and the Oracle
// TNS configuration are taken from it).
struct ConnectParams {
    std::string connect_string;
    std::string user;
    std::string password;
    std::filesystem::path working_folder;
    // An embedded database file that does not exist is made (tools, tests);
    // the server's sessions clear it, so that a database deleted under the
    // server is an error and never silently replaced by an empty one.
    bool create_if_missing = true;
};

// One live session of a database driver. Every method throws DatabaseError on
// failure; an error with connection_lost() set means the session is unusable.
// Without begin(), every statement commits by itself.
class Session {
  public:
    virtual ~Session() = default;

    virtual ResultSet query(std::string_view sql, const Binds& binds) = 0;
    // Rows affected.
    virtual std::int64_t execute(std::string_view sql, const Binds& binds) = 0;
    // One query that only reads, within `limits` (see db/read_only.hpp);
    // refused inside a transaction. Whatever happens, the session is left as
    // it was.
    virtual ResultSet query_read_only(std::string_view sql, const Binds& binds,
                                      const ReadOnlyLimits& limits) = 0;

    virtual ProcedureDescription describe_procedure(std::string_view name) = 0;
    // `arguments` has one value per parameter of `procedure`, by position; the
    // result holds the value of every position after the call (OUT and IN OUT
    // read back, IN as given).
    virtual std::vector<Value> call_procedure(const ProcedureDescription& procedure,
                                              const std::vector<Value>& arguments) = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool in_transaction() const = 0;
};

// Opens sessions of one kind of database.
class Driver {
  public:
    virtual ~Driver() = default;
    virtual std::unique_ptr<Session> open(const ConnectParams& params) = 0;
};

}  // namespace dero::db
