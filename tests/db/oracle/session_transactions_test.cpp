// Transaction safety when commit, rollback or a statement fails, through the
// fake Oracle client.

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
using Calls = std::vector<std::string>;

db::ConnectParams params() {
    return db::ConnectParams{"db.example/APP", "app", "secret", {}, false};
}

// Runs `f`, which must fail, and tells whether its error dropped the session.
template <typename F>
bool fails_as_lost(F&& f) {
    try {
        f();
    } catch (const DatabaseError& e) {
        return e.connection_lost();
    }
    ADD_FAILURE() << "the call succeeded";
    return false;
}

// For both commit and rollback, ORA-01013 on the operation drops the session. Once the session is
// destroyed, the log holds exactly one run of the operation and one release. Its commit count is
// at most one, so nothing commits after the failed end.
TEST(OracleTransactionEnd, FailedCommitOrRollbackDropsTheSession) {
    for (const std::string op : {"commit", "rollback"}) {
        SCOPED_TRACE(op);
        FakeDpi fake;
        {
            OracleSession session(params(), OracleSettings{}, fake.api());
            session.begin();
            session.execute("UPDATE T SET A = 1", {});
            // Set after the UPDATE, so only the ending operation fails.
            fake.fail(op, 1013, "ORA-01013: user requested cancel of current operation");
            EXPECT_TRUE(fails_as_lost([&] {
                if (op == "commit")
                    session.commit();
                else
                    session.rollback();
            }));
            // The half-done transaction never meets a commit-on-success.
            EXPECT_TRUE(session.in_transaction());
        }
        EXPECT_EQ(fake.calls(1, op), Calls{op});
        EXPECT_TRUE(fake.calls(1, "commit").size() <= 1);
        EXPECT_EQ(fake.calls(1, "release"), Calls{"release"});
    }
}

// The UPDATE inside the transaction carries no "+commit". Once the rollback has succeeded,
// in_transaction() is false and the next UPDATE autocommits.
TEST(OracleTransactionEnd, SuccessfulRollbackLetsLaterStatementsCommit) {
    FakeDpi fake;
    OracleSession session(params(), OracleSettings{}, fake.api());
    session.begin();
    session.execute("UPDATE T SET A = 1", {});
    session.rollback();
    EXPECT_FALSE(session.in_transaction());
    session.execute("UPDATE T SET A = 2", {});
    EXPECT_EQ(fake.calls(1, "exec UPDATE"),
              (Calls{"exec UPDATE T SET A = 1", "exec UPDATE T SET A = 2 +commit"}));
}

// ORA-00060 on an autocommit write is followed by one rollback. If that rollback fails as well,
// the error still carries the statement's code 60 but is marked lost. Inside a transaction no
// rollback is issued.
TEST(OracleAutocommitFailure, FailedWriteOutsideTransactionIsRolledBack) {
    struct Case {
        const char* name;
        bool in_transaction;
        bool rollback_fails;
        Calls expected_rollbacks;
        bool lost;
    };
    const Case cases[] = {
        {"autocommit", false, false, {"rollback"}, false},
        // The locks could stay held: the session must go.
        {"autocommit, rollback fails", false, true, {"rollback"}, true},
        // The caller's transaction is the caller's to end.
        {"in transaction", true, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDpi fake;
        OracleSession session(params(), OracleSettings{}, fake.api());
        if (c.in_transaction)
            session.begin();
        fake.fail("exec UPDATE", 60, "ORA-00060: deadlock detected while waiting for resource");
        if (c.rollback_fails)
            fake.fail("rollback", 3113, "ORA-03113: end-of-file on communication channel");
        try {
            session.execute("UPDATE T SET A = 1", {});
            ADD_FAILURE() << "the failed write succeeded";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.code(), 60) << "the statement's own error is reported";
            EXPECT_EQ(e.connection_lost(), c.lost);
        }
        EXPECT_EQ(fake.calls(1, "rollback"), c.expected_rollbacks);
    }
}

// The second begin throws, and the first transaction stays open.
TEST(OracleTransactionEnd, BeginTwiceIsAnError) {
    FakeDpi fake;
    OracleSession session(params(), OracleSettings{}, fake.api());
    session.begin();
    EXPECT_THROW(session.begin(), DatabaseError);
    EXPECT_TRUE(session.in_transaction());
}

// The log reads: a rollback before starting, SET TRANSACTION READ ONLY, the limit lowered to the
// 3000 ms given, the query, a rollback that ends the read-only transaction, then the session's own
// limit (120000 under OracleSettings{}) put back. The limits' second value leaves no entry in this
// log.
TEST(OracleReadOnly, RunsInItsOwnReadOnlyTransaction) {
    FakeDpi fake;
    OracleSession session(params(), OracleSettings{}, fake.api());
    fake.clear_log();
    session.query_read_only("SELECT A FROM T", {},
                            db::ReadOnlyLimits{std::chrono::milliseconds(3000), 10});
    const Calls expected = {"rollback",     "exec SET TRANSACTION READ ONLY",
                            "timeout=3000", "exec SELECT A FROM T",
                            "rollback",     "timeout=120000"};
    EXPECT_EQ(fake.calls(1), expected);
}

// A failed SELECT is not followed by a rollback, unlike the failed write above.
TEST(OracleAutocommitFailure, FailedQueryIsNotFollowedByRollback) {
    FakeDpi fake;
    OracleSession session(params(), OracleSettings{}, fake.api());
    fake.fail("exec SELECT", 942, "ORA-00942: table or view does not exist");
    EXPECT_THROW(session.query("SELECT A FROM T", {}), DatabaseError);
    EXPECT_TRUE(fake.calls(1, "rollback").empty());
}

// The commit fails with ORA-03113. When an LTXID is known, its outcome is asked on link 2. A
// committed flag of 1 turns the failure into success and ends the transaction. A flag of 0 gives a
// lost-connection error that does not claim an unknown outcome. A failed outcome query, or no
// LTXID at all, gives an error starting "commit outcome unknown". Every error text still holds
// ORA-03113.
TEST(OracleLostCommit, OutcomeAskedOnANewSession) {
    struct Case {
        const char* name;
        std::string ltxid;
        std::int64_t committed;
        bool outcome_fails;
        bool succeeds;
        bool unknown;  // the error says the outcome is unknown
        Calls asked;   // on the new session
    };
    const Case cases[] = {
        {"committed before the link went", "LTX1", 1, false, true, false, {"outcome LTX1"}},
        {"not committed", "LTX1", 0, false, false, false, {"outcome LTX1"}},
        {"no right to ask", "LTX1", 0, true, false, true, {"outcome LTX1"}},
        {"no Transaction Guard", "", 0, false, false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDpi fake;
        fake.ltxid = c.ltxid;
        fake.ltxid_committed = c.committed;
        OracleSession session(params(), OracleSettings{}, fake.api());
        session.begin();
        session.execute("INSERT INTO T VALUES (1)", {});
        fake.fail("commit", 3113, "ORA-03113: end-of-file on communication channel");
        if (c.outcome_fails)
            fake.fail("outcome", 6550, "ORA-06550: PLS-00201: identifier 'DBMS_APP_CONT'");
        if (c.succeeds) {
            EXPECT_NO_THROW(session.commit());
            EXPECT_FALSE(session.in_transaction());
        } else {
            try {
                session.commit();
                ADD_FAILURE() << "a lost commit reported success";
            } catch (const DatabaseError& e) {
                EXPECT_TRUE(e.connection_lost());
                EXPECT_EQ(std::string(e.what()).find("commit outcome unknown") == 0, c.unknown)
                    << e.what();
                EXPECT_NE(std::string(e.what()).find("ORA-03113"), std::string::npos);
            }
        }
        // With no LTXID no outcome is asked, so link 2 is not checked.
        if (!c.ltxid.empty()) {
            EXPECT_EQ(fake.calls(2, "outcome"), c.asked);
        }
    }
}

}  // namespace
}  // namespace dero::test
