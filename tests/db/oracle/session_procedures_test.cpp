// Calls of a procedure that changed since it was described, through the fake
// Oracle client.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/error.hpp"
#include "db/oracle/session.hpp"
#include "fake_dpi.hpp"

namespace dero::test {
namespace {

using db::DatabaseError;
using db::oracle::OracleSession;
using db::oracle::OracleSettings;

// What the catalogue says of P_X after it changed: `arguments` VARCHAR2 IN.
FakeDpi::Answer catalogue(int arguments) {
    // The SQL text is the prefix the describe counts below look for. catalogue(n) adds one row per
    // argument: position and sequence count from 1, the names are V_1..V_n, each is VARCHAR2 IN at
    // data level 0. So catalogue(2) lists V_1 and V_2.
    FakeDpi::Answer answer{"SELECT 1 AS RANK_",
                           {"RANK_", "OWNER", "PACKAGE_NAME", "OBJECT_NAME", "OVERLOAD", "POSITION",
                            "SEQUENCE", "DATA_LEVEL", "ARGUMENT_NAME", "DATA_TYPE", "IN_OUT"},
                           {}};
    for (int i = 1; i <= arguments; ++i)
        answer.rows.push_back({"1", "APP", "", "P_X", "", std::to_string(i), std::to_string(i), "0",
                               "V_" + std::to_string(i), "VARCHAR2", "IN"});
    return answer;
}

// Parameter positions count from 0, but names count from V_1 as in catalogue(). So described(1)
// matches catalogue(1) and falls short of catalogue(2).
db::ProcedureDescription described(int arguments) {
    db::ProcedureDescription d;
    d.name = "P_X";
    for (int i = 0; i < arguments; ++i)
        d.parameters.push_back(
            db::ProcedureParameter{i, "V_" + std::to_string(i + 1), "VARCHAR2", db::Direction::In});
    return d;
}

// Each case makes the first `failures` runs of the PL/SQL block fail with `code`, then counts
// block runs and catalogue queries. Example: "package state discarded" fails once, the catalogue
// still lists one argument, so the session describes once and runs the block again, which succeeds
// (2 calls, 1 describe). "still failing after the retry" fails twice, so the one retry also fails
// and 4068 reaches the caller. Code 20001 gets neither a describe nor a retry. "now takes other
// arguments" describes, finds two arguments for the one value given, and does not run the block
// again.
TEST(OracleChangedProcedure, DescribedAgainAndCalledOnceMore) {
    struct Case {
        const char* name;
        int code;  // of the first call's error
        int failures;
        int arguments_now;
        bool succeeds;
        std::size_t calls;
        std::size_t describes;
    };
    const Case cases[] = {
        {"package state discarded", 4068, 1, 1, true, 2, 1},
        {"wrong number or types of arguments", 6550, 1, 1, true, 2, 1},
        {"still failing after the retry", 4068, 2, 1, false, 2, 1},
        {"an error of the procedure's own", 20001, 1, 1, false, 1, 0},
        {"now takes other arguments", 6550, 1, 2, false, 1, 1},
    };
    // Each case builds its own FakeDpi and session, so the call counts start from nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDpi fake;
        // Queued before the session exists, so the catalogue query made during the retry finds
        // this answer.
        fake.answers.push_back(catalogue(c.arguments_now));
        OracleSession session({"db/APP", "app", "secret", {}, false}, OracleSettings{}, fake.api());
        // The last argument is how many matching calls fail. The prefix matches only the
        // procedure's block, so the catalogue query is not failed.
        fake.fail("exec BEGIN", c.code, "ORA-" + std::to_string(c.code) + ": failed", c.failures);
        if (c.succeeds) {
            EXPECT_NO_THROW(session.call_procedure(described(1), {db::Value("a")}));
        } else {
            try {
                session.call_procedure(described(1), {db::Value("a")});
                ADD_FAILURE() << "the call succeeded";
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.code(), c.code);
            }
        }
        // The block has one placeholder because described(1) has one parameter.
        EXPECT_EQ(fake.calls(1, "exec BEGIN P_X(:1); END;").size(), c.calls);
        EXPECT_EQ(fake.calls(1, "exec SELECT 1 AS RANK_").size(), c.describes);
    }
}

// The failure count is left out here. The three block runs counted below (the failed one, its
// retry and the second call) show that only the first run failed. There is still one catalogue
// query, so the second call needs no describe of its own.
TEST(OracleChangedProcedure, LaterCallsUseTheNewDescription) {
    FakeDpi fake;
    fake.answers.push_back(catalogue(1));
    OracleSession session({"db/APP", "app", "secret", {}, false}, OracleSettings{}, fake.api());
    fake.fail("exec BEGIN", 4068, "ORA-04068: existing state of packages has been discarded");
    session.call_procedure(described(1), {db::Value("a")});
    session.call_procedure(described(1), {db::Value("b")});
    EXPECT_EQ(fake.calls(1, "exec BEGIN").size(), 3u);
    EXPECT_EQ(fake.calls(1, "exec SELECT 1 AS RANK_").size(), 1u);
}

}  // namespace
}  // namespace dero::test
