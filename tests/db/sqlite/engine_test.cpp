/*
 * Tests the SQLite engine through Connection. It covers file placement, sequences, views and
 * SYSDATE that survive a reopen, locking between connections and threads, how transactions end, a
 * serving connection that may not create its file, and stored functions written in C++. EngineTest
 * gives each test a temporary folder and one Routines object. Each connect() builds a new driver
 * over that same Routines, so connections share only the database files and the registered
 * functions.
 */
#include "db/sqlite/engine.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "db/connection.hpp"
#include "db/error.hpp"
#include "support/temp_dir.hpp"

namespace dero::db::sqlite {
namespace {

using test::TempDir;

class EngineTest : public ::testing::Test {
  protected:
    // The shared routines are put in every driver, so functions added to `routines` later are
    // visible to connections opened earlier.
    std::unique_ptr<Connection> connect(EngineOptions options = {}) {
        options.routines = routines;
        return std::make_unique<Connection>(make_sqlite_driver(options), params());
    }
    // "engine.db" is relative and is resolved against the temporary folder.
    ConnectParams params() const { return {"sqlite:engine.db", "", "", dir.path()}; }
    // Reads the first column of the first row; at() throws if the result is empty.
    static std::int64_t integer(Connection& c, const std::string& sql) {
        return c.query(sql).rows.at(0).at(0).as_integer();
    }

    TempDir dir;
    std::shared_ptr<Routines> routines = std::make_shared<Routines>();
};

// The first statement creates dir/engine.db. An empty name and a path inside a missing folder both
// fail at connect().
TEST_F(EngineTest, RelativeFileIsTakenFromTheWorkingFolder) {
    auto c = connect();
    c->execute("CREATE TABLE T (A NUMBER)");
    EXPECT_TRUE(std::filesystem::exists(dir / "engine.db"));
    EXPECT_THROW(Connection(make_sqlite_driver(), {"sqlite:", "", "", dir.path()}).connect(),
                 DatabaseError);
    EXPECT_THROW(
        Connection(make_sqlite_driver(), {"sqlite:missing/x.db", "", "", dir.path()}).connect(),
        DatabaseError);
}

// The second connection builds a new driver, so views, column types and the sequence must all be
// read back from the file. The DATE comes back as DateTime, shown as DD/MM/YYYY HH:MI:SS. The next
// draw is 2, after the single draw made before the reopen.
TEST_F(EngineTest, AReopenedDatabaseKnowsItsTablesViewsAndSequences) {
    {
        auto c = connect();
        c->execute("CREATE TABLE EVENTO (CD NUMBER(10), QUANDO DATE, NOTA VARCHAR2(20))");
        c->execute("CREATE VIEW V_EVENTO AS SELECT CD, QUANDO FROM EVENTO");
        c->execute("CREATE SEQUENCE SEQ_EVENTO");
        c->execute("INSERT INTO EVENTO VALUES (SEQ_EVENTO.NEXTVAL, :D, 'a')",
                   {{"D", DateTime{2023, 12, 31, 23, 59, 58, 0}}});
    }
    // Nothing of the first driver is left in the process now.
    auto c = connect();
    auto rows = c->query("SELECT * FROM V_EVENTO");
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows.columns.size(), 2u);
    EXPECT_EQ(rows.columns[1].name, "QUANDO");
    EXPECT_EQ(rows.at(0, "QUANDO").type(), Type::DateTime);
    EXPECT_EQ(rows.text(0, "QUANDO"), "31/12/2023 23:59:58");
    EXPECT_EQ(integer(*c, "SELECT SEQ_EVENTO.NEXTVAL FROM DUAL"), 2);
}

// Draw 1 is made and then rolled back, and the next draw is still 2. While `c` holds its write
// transaction with draw 3, `other` gets 4 without waiting. An unknown sequence and a second CREATE
// of the same sequence both throw.
TEST_F(EngineTest, SequenceDrawsSurviveRollback) {
    auto c = connect();
    c->execute("CREATE TABLE T (A NUMBER)");
    c->execute("CREATE SEQUENCE SEQ_T");
    c->begin();
    c->execute("INSERT INTO T VALUES (SEQ_T.NEXTVAL)");
    EXPECT_EQ(integer(*c, "SELECT SEQ_T.CURRVAL FROM DUAL"), 1);
    c->rollback();
    EXPECT_EQ(integer(*c, "SELECT COUNT(*) FROM T"), 0);
    EXPECT_EQ(integer(*c, "SELECT SEQ_T.NEXTVAL FROM DUAL"), 2);

    // Another connection draws while this one holds its write transaction.
    auto other = connect();
    c->begin();
    c->execute("INSERT INTO T VALUES (SEQ_T.NEXTVAL)");
    EXPECT_EQ(integer(*other, "SELECT SEQ_T.NEXTVAL FROM DUAL"), 4);
    c->commit();

    EXPECT_THROW(c->query("SELECT SEQ_NONE.NEXTVAL FROM DUAL"), DatabaseError);
    EXPECT_THROW(c->execute("CREATE SEQUENCE SEQ_T"), DatabaseError);
}

// 4 threads make 50 draws each, from separate drivers. 200 distinct values with a maximum of 200,
// drawn from 1 upwards, means no value was repeated or skipped.
TEST_F(EngineTest, ConcurrentConnectionsDrawDistinctValues) {
    connect()->execute("CREATE SEQUENCE SEQ_P");
    constexpr int kThreads = 4, kDraws = 50;
    std::vector<std::vector<std::int64_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            try {
                // Separate drivers: no state shared but the files.
                auto c = connect();
                for (int i = 0; i < kDraws; ++i)
                    drawn[t].push_back(integer(*c, "SELECT SEQ_P.NEXTVAL FROM DUAL"));
            } catch (const std::exception&) {
                ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    std::set<std::int64_t> all;
    for (const auto& d : drawn)
        all.insert(d.begin(), d.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kDraws));
    EXPECT_EQ(*all.rbegin(), kThreads * kDraws);
}

// Every transaction must wait its turn rather than fail as busy, so the final count is 4 × 15 = 60
// rows.
TEST_F(EngineTest, ParallelWritingTransactionsWaitForEachOther) {
    connect()->execute("CREATE TABLE T (A NUMBER, B NUMBER)");
    constexpr int kThreads = 4, kTransactions = 15;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            try {
                auto c = connect();
                for (int i = 0; i < kTransactions; ++i) {
                    c->begin();
                    c->execute("INSERT INTO T VALUES (:A, :B)", {{"A", t}, {"B", i}});
                    c->execute("UPDATE T SET B = B + 0 WHERE A = :A", {{"A", t}});
                    c->commit();
                    c->query("SELECT COUNT(*) FROM T");
                }
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(integer(*connect(), "SELECT COUNT(*) FROM T"), kThreads * kTransactions);
}

// `holder` keeps an open write transaction. The writer with a 300 ms wait gives up after at least
// 250 ms and well under 5 s. It can still read, and sees 0 rows because the insert is uncommitted.
// After the commit, its insert reports 1 row.
TEST_F(EngineTest, ABusyDatabaseIsReportedAfterTheBoundedWait) {
    auto holder = connect();
    holder->execute("CREATE TABLE T (A NUMBER)");
    holder->begin();
    holder->execute("INSERT INTO T VALUES (1)");

    EngineOptions options;
    options.busy_timeout = std::chrono::milliseconds(300);
    auto waiter = connect(options);
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(waiter->execute("INSERT INTO T VALUES (2)"), DatabaseError);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::seconds(5));
    // Readers are not kept waiting by the writer.
    EXPECT_EQ(integer(*waiter, "SELECT COUNT(*) FROM T"), 0);

    holder->commit();
    EXPECT_EQ(waiter->execute("INSERT INTO T VALUES (2)"), 1);
}

// other_can_write starts and ends a transaction under a 100 ms wait, and reports false if begin
// throws. So begin alone takes the write turn. The turn comes back on commit, on rollback and when
// the connection is destroyed. A failed statement leaves it held.
TEST_F(EngineTest, AWritersTurnEndsWithItsTransactionHoweverItEnds) {
    auto c = connect();
    c->execute("CREATE TABLE T (A NUMBER PRIMARY KEY)");
    EngineOptions impatient;
    impatient.busy_timeout = std::chrono::milliseconds(100);
    auto other = connect(impatient);
    auto other_can_write = [&] {
        try {
            other->begin();
            other->rollback();
            return true;
        } catch (const DatabaseError&) {
            return false;
        }
    };

    c->begin();
    EXPECT_FALSE(other_can_write());
    c->commit();
    EXPECT_TRUE(other_can_write());

    c->begin();
    c->rollback();
    EXPECT_TRUE(other_can_write());

    // A failing statement leaves the transaction (and the turn) to the caller.
    c->begin();
    c->execute("INSERT INTO T VALUES (1)");
    EXPECT_THROW(c->execute("INSERT INTO T VALUES (1)"), DatabaseError);
    EXPECT_FALSE(other_can_write());
    c->rollback();
    EXPECT_TRUE(other_can_write());

    // A connection that goes away mid-transaction gives its turn back.
    auto gone = connect();
    gone->begin();
    gone.reset();
    EXPECT_TRUE(other_can_write());
}

// A second handle opened with the C API adds a trigger whose RAISE(ROLLBACK) ends the whole
// transaction. The row with 1 is lost with it. `c` then refuses both statements and commit,
// reports no transaction, and sees 0 rows. It works again in autocommit.
TEST_F(EngineTest, ATransactionSqliteEndedOnItsOwnIsNotContinuedOrCommitted) {
    auto c = connect();
    c->execute("CREATE TABLE T (A NUMBER)");
    {
        // A trigger that ends the whole transaction, as SQLite does itself
        // on some failures (disk full, I/O errors).
        sqlite3* raw = nullptr;
        // The raw handle is closed before `c` writes again, so it holds no lock.
        ASSERT_EQ(sqlite3_open((dir / "engine.db").c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw,
                               "CREATE TRIGGER T_ABORT BEFORE INSERT ON T WHEN NEW.A = 99 "
                               "BEGIN SELECT RAISE(ROLLBACK, 'aborted'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    c->begin();
    c->execute("INSERT INTO T VALUES (1)");
    EXPECT_THROW(c->execute("INSERT INTO T VALUES (99)"), DatabaseError);
    {
        // Nothing is being written any more: other writers go on at once.
        EngineOptions impatient;
        impatient.busy_timeout = std::chrono::milliseconds(100);
        auto other = connect(impatient);
        EXPECT_NO_THROW(other->execute("DELETE FROM T WHERE A = 0"));
        EXPECT_NO_THROW(other->begin());
        other->rollback();
    }
    // Going on would commit statement by statement what the caller believes
    // is still one transaction; committing would report lost rows as saved.
    EXPECT_THROW(c->execute("INSERT INTO T VALUES (2)"), DatabaseError);
    EXPECT_THROW(c->commit(), DatabaseError);
    EXPECT_FALSE(c->in_transaction());
    EXPECT_EQ(integer(*c, "SELECT COUNT(*) FROM T"), 0);
    c->execute("INSERT INTO T VALUES (3)");
    EXPECT_EQ(integer(*c, "SELECT COUNT(*) FROM T"), 1);
}

// serving() turns off create_if_missing. message_of returns the error text and expects every error
// to be a lost connection; it returns "no error" if `f` returns normally.
TEST_F(EngineTest, AServingConnectionNeverMakesItsFileAndNeverWritesToOneThatIsGone) {
    auto serving = [&] {
        auto p = params();
        p.create_if_missing = false;
        EngineOptions options;
        options.routines = routines;
        return std::make_unique<Connection>(make_sqlite_driver(options), p);
    };
    auto message_of = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.connection_lost()) << e.what();
            return std::string(e.what());
        }
        return std::string("no error");
    };
    const auto file = dir / "engine.db";
    const auto away = dir / "moved.db";

    // A missing file is an error that says so, and no file is made.
    EXPECT_NE(message_of([&] { serving()->connect(); }).find(file.string() + " does not exist"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file));

    // Made through connect(), which may create the file.
    connect()->execute("CREATE TABLE T (A NUMBER)");  // made by a tool
    auto in_transaction = serving();
    auto statement_by_statement = serving();
    in_transaction->execute("INSERT INTO T VALUES (1)");
    statement_by_statement->execute("INSERT INTO T VALUES (2)");
    in_transaction->begin();
    in_transaction->execute("INSERT INTO T VALUES (3)");

    // With the file moved away, the commit and the autocommit statement both fail, and row 3 is
    // rolled back. The next statement reconnects and finds no file. Once the file is back, the
    // same connections work again. The sum is 1 + 2 + 6 + 7 = 16, because 3 was rolled back and 4
    // and 5 were never written.
    std::filesystem::rename(file, away);
    // Neither a commit nor a statement of its own writes to the file that
    // left: each fails with a clear error, the transaction is rolled back.
    EXPECT_NE(message_of([&] { in_transaction->commit(); }).find("was deleted or replaced"),
              std::string::npos);
    EXPECT_FALSE(in_transaction->in_transaction());
    EXPECT_NE(message_of([&] {
                  statement_by_statement->execute("INSERT INTO T VALUES (4)");
              }).find("was deleted or replaced"),
              std::string::npos);
    // Reconnecting finds no file, and makes none.
    EXPECT_NE(message_of([&] {
                  in_transaction->execute("INSERT INTO T VALUES (5)");
              }).find("does not exist"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file));

    // Put back, the file is used again by the same connections.
    std::filesystem::rename(away, file);
    in_transaction->execute("INSERT INTO T VALUES (6)");
    statement_by_statement->execute("INSERT INTO T VALUES (7)");
    EXPECT_EQ(integer(*in_transaction, "SELECT SUM(A) FROM T"), 1 + 2 + 6 + 7);
}

// Each reading of the clock moves one second on, so every statement sees a different time. All
// five rows of one query share a single SYSDATE, and the later query gets a greater one.
TEST_F(EngineTest, SysdateIsFixedForOneStatementAndTakenFromTheClock) {
    std::atomic<int> ticks{0};
    EngineOptions options;
    options.clock = [&] {
        int n = ticks++;
        return DateTime{2024, 5, 1, 8, 0, n, 0};
    };
    auto c = connect(options);
    c->execute("CREATE TABLE T (A NUMBER)");
    for (int i = 0; i < 5; ++i)
        c->execute("INSERT INTO T VALUES (:A)", {{"A", i}});

    auto rows = c->query("SELECT A, SYSDATE S FROM T ORDER BY A");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.at(0, "S").type(), Type::DateTime);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows.at(i, "S"), rows.at(0, "S"));
    auto later = c->query("SELECT SYSDATE S FROM DUAL");
    EXPECT_GT(later.at(0, "S").as_date_time(), rows.at(0, "S").as_date_time());
    EXPECT_EQ(later.text(0, "S").substr(0, 17), "01/05/2024 08:00:");
}

// Functions are looked up by name. Packaged names and named arguments in any order both work.
// parameter_types converts the arguments before the body runs: 30/12/2023 + 2 days gives
// 01/01/2024, shown as a date only. An error thrown by a body reaches the caller with its ORA
// text.
TEST_F(EngineTest, StoredFunctionsRunInsideStatements) {
    auto c = connect();
    c->execute("CREATE TABLE PARAMETRO (CHAVE VARCHAR2(40), VALOR VARCHAR2(200))");
    c->execute("INSERT INTO PARAMETRO VALUES ('COD_CLIENTE_CONSUMIDOR', '7')");
    c->execute("INSERT INTO PARAMETRO VALUES ('VAZIO', NULL)");

    FunctionDefinition parameter;
    parameter.signature = {"F_VERIFICA_PARAMETRO", {"V_CHAVE"}, Type::Text, ""};
    parameter.body = [](Session& s, const std::vector<Value>& a) -> Value {
        auto rows = s.query("SELECT VALOR FROM PARAMETRO WHERE CHAVE = :K", {{"K", a.at(0)}});
        // An unknown key and a NULL value both give NULL.
        return rows.empty() ? Value{} : rows.rows[0][0];
    };
    routines->add_function(parameter);

    FunctionDefinition add_days;
    add_days.signature = {"PCK_DATAS.F_SOMA_DIAS", {"V_DATA", "V_DIAS"}, Type::DateTime, ""};
    add_days.parameter_types = {Type::DateTime, Type::Integer};
    add_days.body = [](Session&, const std::vector<Value>& a) -> Value {
        if (a.at(0).is_null())
            return {};
        return DateTime::from_julian(a[0].as_date_time().to_julian() + a.at(1).as_number());
    };
    routines->add_function(add_days);

    FunctionDefinition failing;
    failing.signature = {"F_FALHA", {}, Type::Text, ""};
    failing.body = [](Session&, const std::vector<Value>&) -> Value {
        throw DatabaseError("ORA-20002: falhou", 20002);
    };
    routines->add_function(failing);

    // Registered after the connection opened: the next statement sees them.
    auto rows = c->query(
        "SELECT F_VERIFICA_PARAMETRO(CHAVE) V, "
        "PCK_DATAS.F_SOMA_DIAS(V_DIAS => 2, V_DATA => TO_DATE('30/12/2023', 'DD/MM/YYYY')) D "
        "FROM PARAMETRO ORDER BY CHAVE");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.text(0, "V"), "7");
    EXPECT_TRUE(rows.at(1, "V").is_null());
    EXPECT_EQ(rows.text(0, "D"), "01/01/2024");
    EXPECT_EQ(rows.at(0, "D").type(), Type::DateTime);

    // A deterministic function with constant arguments runs once per statement.
    int calls = 0;
    FunctionDefinition constant;
    constant.signature = {"F_CONSTANTE", {"V_X"}, Type::Text, ""};
    constant.deterministic = true;
    constant.body = [&calls](Session&, const std::vector<Value>& a) -> Value {
        ++calls;
        return a.at(0);
    };
    routines->add_function(constant);
    // PARAMETRO has two rows, yet the body runs once because the function is deterministic and its
    // argument is constant.
    auto same = c->query("SELECT CHAVE FROM PARAMETRO WHERE F_CONSTANTE('VAZIO') = CHAVE");
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(calls, 1);

    try {
        c->query("SELECT F_FALHA() FROM DUAL");
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-20002: falhou"), std::string::npos);
    }
}

}  // namespace
}  // namespace dero::db::sqlite
