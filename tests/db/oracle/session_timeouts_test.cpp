// Call timeouts and dead links, through the fake Oracle client.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/error.hpp"
#include "db/oracle/session.hpp"
#include "db/oracle/settings.hpp"
#include "fake_dpi.hpp"

namespace dero::test {
namespace {

using db::DatabaseError;
using db::oracle::OracleSession;
using db::oracle::OracleSettings;
using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

// This default has no query part, so with_expire_time appends "?expire_time=1", as the connect log
// in the next test shows.
db::ConnectParams params(std::string connect = "db.example:1521/APP") {
    return db::ConnectParams{std::move(connect), "app", "secret", {}, false};
}

// with_expire_time appends "?expire_time=N" when the string has no query part, and
// "&expire_time=N" when it has one. An EXPIRE_TIME already present, in any letter case, leaves the
// string as it is. A full descriptor gets "(EXPIRE_TIME=N)" right after "(DESCRIPTION=". An alias,
// an empty string and 0 minutes are all returned unchanged.
TEST(OracleExpireTime, AskedForWhereTheConnectStringAllowsIt) {
    struct Case {
        std::string connect;
        int minutes;
        std::string expected;
    };
    const Case cases[] = {
        {"db.example:1521/APP", 1, "db.example:1521/APP?expire_time=1"},
        {"db.example/APP?connect_timeout=10", 2, "db.example/APP?connect_timeout=10&expire_time=2"},
        {"db.example/APP?EXPIRE_TIME=5", 1, "db.example/APP?EXPIRE_TIME=5"},
        {"(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=h)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=S)))",
         1,
         "(DESCRIPTION=(EXPIRE_TIME=1)(ADDRESS=(PROTOCOL=TCP)(HOST=h)(PORT=1521))"
         "(CONNECT_DATA=(SERVICE_NAME=S)))"},
        {"APP_PROD", 1, "APP_PROD"},  // a TNS alias: its own entry decides
        {"", 1, ""},
        {"db.example/APP", 0, "db.example/APP"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::oracle::with_expire_time(c.connect, c.minutes), c.expected) << c.connect;
}

// The connect log shows the default of 1 minute added. log.at(1) is the entry right after connect,
// so the 7 s limit, logged as 7000 ms, is in place before any statement.
TEST(OracleCallTimeout, SetOnConnectAndBoundsEveryCall) {
    FakeDpi fake;
    OracleSettings settings;
    settings.call_timeout = 7s;
    OracleSession session(params(), settings, fake.api());
    EXPECT_EQ(fake.calls(1, "connect"), Calls{"connect db.example:1521/APP?expire_time=1"});
    // Set before the session's first statement.
    EXPECT_EQ(fake.log.at(1), "c1 timeout=7000");

    // The code is 0, yet connection_lost() is still expected, and the DPI-1067 text must survive
    // in what().
    fake.fail("exec UPDATE", 0, "DPI-1067: call timeout of 7000 ms exceeded with ORA-3156");
    try {
        session.execute("UPDATE T SET A = 1", {});
        FAIL() << "the timed-out call succeeded";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.connection_lost()) << "a timed-out session must be dropped";
        EXPECT_NE(std::string(e.what()).find("DPI-1067"), std::string::npos);
    }
}

// The session is destroyed inside the block, while its transaction is open and after an error that
// ends the link. The log then shows the release and no rollback.
TEST(OracleCallTimeout, DroppedSessionInTransactionIsNotAskedToRollBack) {
    FakeDpi fake;
    {
        OracleSession session(params(), OracleSettings{}, fake.api());
        session.begin();
        fake.fail("exec UPDATE", 3113, "ORA-03113: end-of-file on communication channel");
        EXPECT_THROW(session.execute("UPDATE T SET A = 1", {}), DatabaseError);
    }
    EXPECT_TRUE(fake.calls(1, "rollback").empty());
    EXPECT_EQ(fake.calls(1, "release"), Calls{"release"});
}

// With ping_after_idle at 0 ms every statement counts as coming after idle time, so each one is
// preceded by a ping. The 2 s and 60 s limits appear in the log as the distinct values 2000 and
// 60000.
OracleSettings ping_always() {
    OracleSettings settings;
    settings.call_timeout = 60s;
    settings.ping_after_idle = 0ms;
    settings.ping_timeout = 2s;
    return settings;
}

// clear_log drops the connect entries. What remains is one statement: the limit lowered for the
// ping, the ping, the limit put back, then the statement. The "+commit" suffix marks autocommit
// outside a transaction.
TEST(OracleIdlePing, IdleSessionIsPingedUnderTheShortTimeout) {
    FakeDpi fake;
    OracleSession session(params(), ping_always(), fake.api());
    fake.clear_log();
    session.execute("UPDATE T SET A = 1", {});
    EXPECT_EQ(fake.calls(1), (Calls{"timeout=2000", "ping timeout=2000", "timeout=60000",
                                    "exec UPDATE T SET A = 1 +commit"}));
}

// Under the default settings a session that has just connected is not pinged.
TEST(OracleIdlePing, BusySessionIsNotPinged) {
    FakeDpi fake;
    OracleSession session(params(), OracleSettings{}, fake.api());
    session.execute("UPDATE T SET A = 1", {});
    EXPECT_TRUE(fake.calls(1, "ping").empty());
}

// Outside a transaction a failed ping costs nothing. The first link is released and a second one
// made, and the UPDATE runs only on link 2. Link 2 logs only the 60000 limit, so no ping precedes
// its statement.
TEST(OracleIdlePing, DeadSessionOutsideTransactionIsReplaced) {
    FakeDpi fake;
    OracleSession session(params(), ping_always(), fake.api());
    fake.fail("ping", 3113, "ORA-03113: end-of-file on communication channel");
    session.execute("UPDATE T SET A = 1", {});
    EXPECT_EQ(fake.connections_made, 2);
    EXPECT_EQ(fake.calls(1, "release"), Calls{"release"});
    EXPECT_TRUE(fake.calls(1, "exec UPDATE").empty());
    EXPECT_EQ(fake.calls(2, "exec UPDATE"), Calls{"exec UPDATE T SET A = 1 +commit"});
    EXPECT_EQ(fake.calls(2, "timeout"), Calls{"timeout=60000"});
}

// Inside a transaction a new link would lose the caller's work, so the failed ping is reported as
// a lost connection. No second link is made and the UPDATE never runs.
TEST(OracleIdlePing, DeadSessionInTransactionFailsAsLost) {
    FakeDpi fake;
    OracleSession session(params(), ping_always(), fake.api());
    session.begin();
    fake.fail("ping", 0, "DPI-1067: call timeout of 2000 ms exceeded with ORA-3156");
    try {
        session.execute("UPDATE T SET A = 1", {});
        FAIL() << "the statement ran on a dead session";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.connection_lost());
    }
    EXPECT_EQ(fake.connections_made, 1);
    EXPECT_TRUE(fake.calls(1, "exec UPDATE").empty());
}

}  // namespace
}  // namespace dero::test
