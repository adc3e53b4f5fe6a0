#pragma once

// A stand-in for the Oracle client at the ODPI-C boundary: connections and
// statements are plain objects, every call the session makes is written to a
// log ("c1 exec UPDATE T +commit", "c1 rollback", "c2 connect ..."), and a
// call can be made to fail with a chosen Oracle error.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/oracle/dpi_api.hpp"

namespace dero::test {

struct FakeDpi {
    struct Failure {
        std::string op;  // a call whose log entry starts with this fails
        int code;        // ORA number, 0 for a DPI- error
        std::string message;
        int times = 1;
    };

    FakeDpi();
    ~FakeDpi();
    FakeDpi(const FakeDpi&) = delete;
    FakeDpi& operator=(const FakeDpi&) = delete;

    const db::oracle::DpiApi& api() const { return api_; }
    void fail(std::string op, int code, std::string message, int times = 1) {
        failures.push_back({std::move(op), code, std::move(message), times});
    }
    // The log entries of connection `id` that start with `prefix`.
    std::vector<std::string> calls(int id, const std::string& prefix = "") const;
    void clear_log() { log.clear(); }

    std::vector<std::string> log;
    std::vector<Failure> failures;
    int connections_made = 0;
    // Rows answered to the queries whose text starts with `sql` (text
    // columns; an empty value is NULL).
    struct Answer {
        std::string sql;
        std::vector<std::string> columns;
        std::vector<std::vector<std::string>> rows;
    };
    std::vector<Answer> answers;
    // The logical transaction id the connections report, and what asking
    // for its outcome answers (1 committed, 0 not).
    std::string ltxid;
    std::int64_t ltxid_committed = 0;

    // Internal to the fake.
    struct Conn {
        int id;
        std::uint32_t timeout = 0;
    };
    struct Var {
        dpiData data{};
        std::string bytes;
    };
    struct Stmt {
        Conn* conn;
        std::vector<Var*> binds;
        std::string sql;
        std::uint32_t fetch_array_size = 0;
        const Answer* answer = nullptr;
        std::size_t next_row = 0;
        dpiData data{};
    };
    std::deque<Conn> conns;
    std::deque<Var> vars;
    dpiErrorInfo error{};
    std::string error_text;
    // Logs `entry` for `conn`; false when a failure was asked for it.
    bool record(const Conn* conn, const std::string& entry);

  private:
    db::oracle::DpiApi api_;
};

}  // namespace dero::test
