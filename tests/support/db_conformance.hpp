/*
 * A parameterised GoogleTest suite that runs the same checks against each database target through
 * db::Connection. Each test gets a fresh database from the target's make(). SetUp opens the
 * connection `db` on it and creates the ITEM table that every test works on. Tests that need a
 * second viewpoint open another connection with connect(). LosingDriver wraps the target's driver
 * so that one test can cut a session on demand, using a flag it shares with every session it
 * opens.
 */
#pragma once

// Behaviour every database driver owes the methods, checked through
// db::Connection only. A driver's test program includes this header once and
// instantiates the suite with its target:
//
//   INSTANTIATE_TEST_SUITE_P(Sqlite, DbConformance,
//                            ::testing::Values(dero::test::ConformanceTarget{"sqlite", make}),
//                            dero::test::conformance_name);
//
// `make` returns a driver and connect parameters of a fresh schema in which
// the tests may create tables and sequences. The schema must offer the
// procedure P_CONFORMANCE, which behaves as this PL/SQL:
//
//   PROCEDURE P_CONFORMANCE(V_NUMBER IN NUMBER, V_TEXT IN OUT VARCHAR2,
//                           V_DOUBLE OUT NUMBER, V_STATE OUT VARCHAR2) IS
//   BEGIN
//     V_DOUBLE := V_NUMBER * 2;
//     V_STATE := CASE WHEN V_NUMBER IS NULL THEN 'NULL' ELSE 'SET' END;
//     V_TEXT := V_TEXT || '!';
//     EXECUTE IMMEDIATE 'INSERT INTO CONFORMANCE_CALLS (NOTE) VALUES (:1)' USING V_TEXT;
//     IF V_NUMBER < 0 THEN RAISE_APPLICATION_ERROR(-20001, 'negative'); END IF;
//   END;
//
// (the tests create CONFORMANCE_CALLS before they call it).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "db/connection.hpp"
#include "db/error.hpp"
#include "db/forwarding_session.hpp"

namespace dero::test {

// What a target's make() hands back for one test. The fixture holds it for the whole test, so
// keep_alive lives as long as the connections made from driver and params.
struct ConformanceDatabase {
    std::shared_ptr<db::Driver> driver;
    db::ConnectParams params;
    std::shared_ptr<void> keep_alive;  // whatever the database needs kept (a temporary folder)
};

struct ConformanceTarget {
    std::string name;
    std::function<ConformanceDatabase()> make;
};

// GoogleTest calls PrintTo when it prints a parameter in a failure message, so a target shows up
// by its name rather than as raw bytes.
inline void PrintTo(const ConformanceTarget& target, std::ostream* os) {
    *os << target.name;
}

// The returned name becomes the suffix of each instantiated test's name, so GoogleTest requires it
// to be non-empty, unique within the instantiation, and made only of letters, digits and
// underscores.
inline std::string conformance_name(const ::testing::TestParamInfo<ConformanceTarget>& info) {
    return info.param.name;
}

// A driver whose sessions can be made to fail as if the connection had gone.
class LosingDriver : public db::Driver {
  public:
    // Every session this driver opens from inner is wrapped so that it can be made to fail.
    explicit LosingDriver(std::shared_ptr<db::Driver> inner) : inner_(std::move(inner)) {}

    // The opened counter lets a test check how often the Connection asked for a new session. For
    // example, it reaches 2 after one loss and one reconnect.
    std::unique_ptr<db::Session> open(const db::ConnectParams& params) override {
        ++opened;
        return std::make_unique<LosingSession>(inner_->open(params), lose_next);
    }

    std::atomic<int> opened{0};
    // Shared by reference with every session this driver opened, so setting it affects whichever
    // session runs the next statement. The sessions hold a reference to it, so the driver must
    // outlive them.
    std::atomic<bool> lose_next{false};

  private:
    class LosingSession : public db::ForwardingSession {
      public:
        LosingSession(std::unique_ptr<db::Session> inner, std::atomic<bool>& lose)
            : ForwardingSession(std::move(inner)), lose_(lose) {}

      private:
        // Because exchange(false) reads and clears the flag in one step, only one statement sees
        // the loss. After the reset, every later statement on this session throws "not connected".
        // Both errors are raised with the flag that connection_lost() reports, which the reconnect
        // test checks.
        void before_statement() override {
            if (lose_.exchange(false)) {
                inner_.reset();  // the server side of the session is gone
                throw db::DatabaseError("connection lost", 3113, true);
            }
            if (!inner_)
                throw db::DatabaseError("not connected", 3114, true);
        }
        std::atomic<bool>& lose_;
    };

    std::shared_ptr<db::Driver> inner_;
};

class DbConformance : public ::testing::TestWithParam<ConformanceTarget> {
  protected:
    // The order matters: connect() reads database_, so make() must run first. ITEM is created
    // through the new connection, so each test starts with an empty table in its own schema.
    void SetUp() override {
        database_ = GetParam().make();
        db = connect();
        db->execute(
            "CREATE TABLE ITEM (CD_ITEM NUMBER(10) NOT NULL, NO_ITEM VARCHAR2(60), "
            "VL_ITEM NUMBER(12,2), DT_ITEM DATE, CONSTRAINT PK_ITEM PRIMARY KEY (CD_ITEM))");
    }

    std::unique_ptr<db::Connection> connect() {
        return std::make_unique<db::Connection>(database_.driver, database_.params);
    }

    // The where text is pasted into the SQL as it stands, so callers pass fixed conditions. The
    // default "1 = 1" counts every row. The result is read from row 0, column 0, and .at() throws
    // if the query returns no rows.
    std::int64_t count(db::Connection& c, const std::string& where = "1 = 1") {
        return c.query("SELECT COUNT(*) QTD FROM ITEM WHERE " + where)
            .rows.at(0)
            .at(0)
            .as_integer();
    }

    ConformanceDatabase database_;
    std::unique_ptr<db::Connection> db;
};

// execute returns the number of rows affected. With ids 1, 2 and 3, ">= 2" touches two rows and ">
// 100" touches none, which gives 0 and not an error.
TEST_P(DbConformance, ExecuteCountsRowsAndQueryReturnsThemWithUpperCaseNames) {
    EXPECT_EQ(db->execute("INSERT INTO ITEM (CD_ITEM, NO_ITEM, VL_ITEM) VALUES (1, 'Pen', 2.5)"),
              1);
    EXPECT_EQ(db->execute("INSERT INTO ITEM (CD_ITEM, NO_ITEM, VL_ITEM) VALUES (2, 'Ink', 10)"), 1);
    EXPECT_EQ(db->execute("INSERT INTO ITEM (CD_ITEM, NO_ITEM) VALUES (3, 'Box')"), 1);
    EXPECT_EQ(db->execute("UPDATE ITEM SET VL_ITEM = 1 WHERE CD_ITEM >= 2"), 2);
    EXPECT_EQ(db->execute("UPDATE ITEM SET VL_ITEM = 1 WHERE CD_ITEM > 100"), 0);

    // Column names come back in upper case even when the SQL is written in lower case. The alias
    // nome becomes NOME, yet text() still finds it as "nome".
    auto rows = db->query("select cd_item, no_item nome, vl_item from item order by cd_item desc");
    ASSERT_EQ(rows.columns.size(), 3u);
    EXPECT_EQ(rows.columns[0].name, "CD_ITEM");
    EXPECT_EQ(rows.columns[1].name, "NOME");
    EXPECT_EQ(rows.columns[2].name, "VL_ITEM");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.text(0, "nome"), "Box");
    // Because of the descending order, row 2 is item 1. Its 2.5 renders with a decimal comma as
    // "2,5".
    EXPECT_EQ(rows.text(2, "VL_ITEM"), "2,5");

    EXPECT_EQ(db->execute("DELETE FROM ITEM WHERE CD_ITEM = 1"), 1);
    EXPECT_TRUE(db->query("SELECT CD_ITEM FROM ITEM WHERE CD_ITEM = 1").empty());
}

// A bind name matches its placeholder whatever its case, and the named binds may come in any
// order, as in the third insert. An empty name makes the bind positional.
TEST_P(DbConformance, BindsByNameAndPosition) {
    db->execute("INSERT INTO ITEM (CD_ITEM, NO_ITEM) VALUES (:CD, :NO)", {{"CD", 1}, {"NO", "A"}});
    db->execute("INSERT INTO ITEM (CD_ITEM, NO_ITEM) VALUES (:CD, :NO)", {{"", 2}, {"", "B"}});
    db->execute("INSERT INTO ITEM (CD_ITEM, NO_ITEM) VALUES (:cd, :no)", {{"no", "C"}, {"Cd", 3}});

    struct Case {
        const char* sql;
        db::Binds binds;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {"SELECT CD_ITEM FROM ITEM WHERE NO_ITEM = :NO ORDER BY 1", {{"no", "B"}}, {2}},
        {"SELECT CD_ITEM FROM ITEM WHERE NO_ITEM = :NO ORDER BY 1", {{":NO", "C"}}, {3}},
        // One name used twice takes one value.
        {"SELECT CD_ITEM FROM ITEM WHERE CD_ITEM >= :X AND CD_ITEM <= :X + 1 ORDER BY 1",
         {{"x", 2}},
         {2, 3}},
        // Unnamed binds fill the placeholders in the order they occur.
        {"SELECT CD_ITEM FROM ITEM WHERE CD_ITEM BETWEEN :LO AND :HI ORDER BY 1",
         {{"", 1}, {"", 2}},
         {1, 2}},
        // A text bind compares with a number column as Oracle converts it.
        {"SELECT CD_ITEM FROM ITEM WHERE CD_ITEM = :CD", {{"CD", "3"}}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto rows = db->query(c.sql, c.binds);
        std::vector<std::int64_t> got;
        for (const auto& r : rows.rows)
            got.push_back(r.at(0).as_integer());
        EXPECT_EQ(got, c.expected);
    }
    // The query has a placeholder but no binds are passed, so it has to fail as a database error
    // rather than run with NULL.
    EXPECT_THROW(db->query("SELECT CD_ITEM FROM ITEM WHERE CD_ITEM = :MISSING"), db::DatabaseError);
}

// Ids 1 to 3 all store NULL: a literal '', a bound "" and a bound empty db::Value. Id 4 keeps a
// single space, so only truly empty text turns into NULL.
TEST_P(DbConformance, EmptyTextIsNull) {
    db->execute("INSERT INTO ITEM (CD_ITEM, NO_ITEM) VALUES (1, '')");
    db->execute("INSERT INTO ITEM (CD_ITEM, NO_ITEM) VALUES (2, :NO)", {{"NO", ""}});
    db->execute("INSERT INTO ITEM (CD_ITEM, NO_ITEM) VALUES (3, :NO)", {{"NO", db::Value{}}});
    db->execute("INSERT INTO ITEM (CD_ITEM, NO_ITEM) VALUES (4, ' ')");

    EXPECT_EQ(count(*db, "NO_ITEM IS NULL"), 3);
    EXPECT_EQ(count(*db, "NO_ITEM = ''"), 0);  // '' is NULL, and nothing equals NULL
    auto rows = db->query("SELECT NO_ITEM, NVL(NO_ITEM, 'none') N FROM ITEM ORDER BY CD_ITEM");
    ASSERT_EQ(rows.size(), 4u);
    // A NULL cell renders as empty text, and NVL shows that the server itself saw it as NULL.
    EXPECT_TRUE(rows.at(0, "NO_ITEM").is_null());
    EXPECT_EQ(rows.text(0, "NO_ITEM"), "");
    EXPECT_EQ(rows.text(1, "N"), "none");
    EXPECT_EQ(rows.text(3, "NO_ITEM"), " ");
}

TEST_P(DbConformance, ValuesRenderAsTheServerShowsThem) {
    db->execute("INSERT INTO ITEM (CD_ITEM, NO_ITEM, VL_ITEM, DT_ITEM) VALUES (:CD, :NO, :VL, :DT)",
                {{"CD", 7},
                 {"NO", "Caf\xc3\xa9 'forte'"},
                 {"VL", 1234.5},
                 {"DT", DateTime{2024, 2, 29, 13, 5, 9, 0}}});
    db->execute(
        "INSERT INTO ITEM (CD_ITEM, VL_ITEM, DT_ITEM) VALUES (8, -0.25, "
        "TO_DATE('01/03/2024', 'DD/MM/YYYY'))");

    auto rows = db->query("SELECT CD_ITEM, NO_ITEM, VL_ITEM, DT_ITEM FROM ITEM ORDER BY CD_ITEM");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.text(0, "CD_ITEM"), "7");
    EXPECT_EQ(rows.text(0, "NO_ITEM"), "Caf\xc3\xa9 'forte'");
    // Numbers render with a decimal comma and no grouping, so 1234.5 becomes "1234,5" and -0.25
    // becomes "-0,25".
    EXPECT_EQ(rows.text(0, "VL_ITEM"), "1234,5");
    EXPECT_EQ(rows.text(1, "VL_ITEM"), "-0,25");
    EXPECT_EQ(rows.at(0, "DT_ITEM").type(), db::Type::DateTime);
    EXPECT_EQ(rows.at(0, "DT_ITEM").as_date_time(), (DateTime{2024, 2, 29, 13, 5, 9, 0}));
    // A date with a time of day renders with its time. A date at midnight, as in row 1, renders as
    // the day alone.
    EXPECT_EQ(rows.text(0, "DT_ITEM"), "29/02/2024 13:05:09");
    EXPECT_EQ(rows.text(1, "DT_ITEM"), "01/03/2024");
    EXPECT_EQ(rows.columns[rows.column("DT_ITEM")].type, db::Type::DateTime);

    // A date bind compares with a date column.
    auto found = db->query("SELECT CD_ITEM FROM ITEM WHERE DT_ITEM > :D",
                           {{"D", DateTime{2024, 2, 29, 23, 0, 0, 0}}});
    // The bound instant is 29/02/2024 23:00. Item 7 is at 13:05 that same day, which is earlier,
    // so only item 8 (01/03/2024) is after it.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.text(0, "CD_ITEM"), "8");
}

TEST_P(DbConformance, TransactionsCommitRollBackAndAutocommit) {
    // A second session sees only what this one has committed.
    auto other = connect();

    // Without begin every statement commits by itself.
    db->execute("INSERT INTO ITEM (CD_ITEM) VALUES (1)");
    EXPECT_FALSE(db->in_transaction());
    EXPECT_EQ(count(*other), 1);

    db->begin();
    EXPECT_TRUE(db->in_transaction());
    db->execute("INSERT INTO ITEM (CD_ITEM) VALUES (2)");
    EXPECT_EQ(count(*db), 2);
    EXPECT_EQ(count(*other), 1);  // not visible before commit, and the reader does not wait
    db->rollback();
    EXPECT_FALSE(db->in_transaction());
    EXPECT_EQ(count(*db), 1);

    db->begin();
    db->execute("INSERT INTO ITEM (CD_ITEM) VALUES (3)");
    db->execute("UPDATE ITEM SET NO_ITEM = 'x'");
    db->commit();
    EXPECT_FALSE(db->in_transaction());
    // After the update, items 1 and 3 both hold 'x', giving 2. Item 2 was rolled back.
    EXPECT_EQ(count(*other, "NO_ITEM = 'x'"), 2);

    // A failed statement inside a transaction leaves the earlier ones to the caller.
    db->begin();
    db->execute("INSERT INTO ITEM (CD_ITEM) VALUES (4)");
    // The duplicate key fails, but the first insert of 4 stays pending until the caller's
    // rollback. That rollback brings the count back to 2.
    EXPECT_THROW(db->execute("INSERT INTO ITEM (CD_ITEM) VALUES (4)"), db::DatabaseError);
    db->rollback();
    EXPECT_EQ(count(*other), 2);
}

TEST_P(DbConformance, ProceduresAreDescribedAndCalledByPosition) {
    db->execute("CREATE TABLE CONFORMANCE_CALLS (NOTE VARCHAR2(100))");
    // The name is given in lower case, yet the parameters come back with upper-case names,
    // zero-based positions, directions and type names.
    const auto& d = db->describe_procedure("p_conformance");
    ASSERT_EQ(d.parameters.size(), 4u);
    const struct {
        const char* name;
        db::Direction direction;
        const char* type;
    } expected[] = {{"V_NUMBER", db::Direction::In, "NUMBER"},
                    {"V_TEXT", db::Direction::InOut, "VARCHAR2"},
                    {"V_DOUBLE", db::Direction::Out, "NUMBER"},
                    {"V_STATE", db::Direction::Out, "VARCHAR2"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.parameters[i].position, i);
        EXPECT_EQ(d.parameters[i].name, expected[i].name);
        EXPECT_EQ(d.parameters[i].direction, expected[i].direction);
        EXPECT_EQ(d.parameters[i].type, expected[i].type);
    }

    // The result has one value per parameter position, IN parameters included. For 21, V_DOUBLE is
    // 42 and V_TEXT "hi" becomes "hi!".
    auto out = db->call_procedure("P_CONFORMANCE", {21, "hi"});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].as_integer(), 21);  // IN as given
    EXPECT_EQ(out[1].to_text(), "hi!");
    EXPECT_EQ(out[2].as_integer(), 42);
    EXPECT_EQ(out[3].to_text(), "SET");

    // Positions not given are NULL.
    db::StoredProcedure p(*db, "P_CONFORMANCE");
    // With nothing set, V_NUMBER is NULL. V_DOUBLE is therefore NULL, V_STATE is "NULL", and NULL
    // text || '!' gives "!".
    p.execute();
    EXPECT_TRUE(p.get(0).is_null());
    EXPECT_EQ(p.get(1).to_text(), "!");
    EXPECT_TRUE(p.get(2).is_null());
    EXPECT_EQ(p.get(3).to_text(), "NULL");
    // Positions run from 0 to 3, so setting position 4 has to fail.
    EXPECT_THROW(p.set(4, 1), db::DatabaseError);

    // A failing call undoes what it wrote and reaches the caller as a database error.
    EXPECT_THROW(db->call_procedure("P_CONFORMANCE", {-1, "neg"}), db::DatabaseError);
    // The notes so far are "hi!" and "!", which sort with "!" first. The insert of "neg!" made by
    // the failing call must be gone, so exactly two remain.
    auto notes = db->query("SELECT NOTE FROM CONFORMANCE_CALLS ORDER BY NOTE");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes.text(0, "NOTE"), "!");
    EXPECT_EQ(notes.text(1, "NOTE"), "hi!");

    // The call is part of the caller's transaction.
    db->begin();
    db->call_procedure("P_CONFORMANCE", {1, "rolled back"});
    db->rollback();
    // Still two notes: the rollback also took back the row the procedure inserted.
    EXPECT_EQ(db->query("SELECT NOTE FROM CONFORMANCE_CALLS").size(), 2u);

    EXPECT_THROW(db->describe_procedure("P_DOES_NOT_EXIST"), db::DatabaseError);
    EXPECT_THROW(db->call_procedure("PCK_NOPE.P_NOPE", {}), db::DatabaseError);
}

TEST_P(DbConformance, SequencesGiveDistinctValues) {
    // With START WITH 10 INCREMENT BY 5, the first NEXTVAL gives 10 and CURRVAL repeats it. The
    // insert takes 15, and the other session's first NEXTVAL gets 20.
    db->execute("CREATE SEQUENCE SEQ_CONFORMANCE START WITH 10 INCREMENT BY 5");
    auto first =
        db->query("SELECT SEQ_CONFORMANCE.NEXTVAL N FROM DUAL").rows.at(0).at(0).as_integer();
    EXPECT_EQ(first, 10);
    EXPECT_EQ(db->query("SELECT SEQ_CONFORMANCE.CURRVAL C FROM DUAL").rows.at(0).at(0).as_integer(),
              10);
    db->execute("INSERT INTO ITEM (CD_ITEM) VALUES (SEQ_CONFORMANCE.NEXTVAL)");
    auto other = connect();
    // CURRVAL belongs to a session, and this new one has not yet called NEXTVAL, so reading it is
    // an error.
    EXPECT_THROW(other->query("SELECT SEQ_CONFORMANCE.CURRVAL C FROM DUAL"), db::DatabaseError);
    EXPECT_EQ(
        other->query("SELECT SEQ_CONFORMANCE.NEXTVAL N FROM DUAL").rows.at(0).at(0).as_integer(),
        20);
    EXPECT_EQ(count(*db, "CD_ITEM = 15"), 1);
}

TEST_P(DbConformance, ErrorsAreDatabaseErrorsAndTheConnectionStaysUsable) {
    // The last statement leaves out the NOT NULL key, so it fails even though it goes through
    // query().
    const char* bad[] = {
        "SELECT * FROM NO_SUCH_TABLE",
        "SELECT NO_SUCH_COLUMN FROM ITEM",
        "SELEC 1 FROM DUAL",
        "INSERT INTO ITEM (NO_ITEM) VALUES ('no key')",
    };
    for (const char* sql : bad) {
        SCOPED_TRACE(sql);
        try {
            db->query(sql);
            ADD_FAILURE() << "no error";
        } catch (const db::DatabaseError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
            // Ordinary SQL errors must not be reported as a lost connection, or the Connection
            // would drop a working session.
            EXPECT_FALSE(e.connection_lost());
        }
    }
    // The failed insert wrote nothing, and the connection still answers after four errors.
    EXPECT_EQ(count(*db), 0);
}

TEST_P(DbConformance, ReconnectsAfterALostConnection) {
    auto losing = std::make_shared<LosingDriver>(database_.driver);
    db::Connection c(losing, database_.params);
    // Item 1 commits by itself. Item 2 is pending in the transaction that the loss will throw
    // away.
    c.execute("INSERT INTO ITEM (CD_ITEM) VALUES (1)");
    c.begin();
    c.execute("INSERT INTO ITEM (CD_ITEM) VALUES (2)");
    losing->lose_next = true;
    try {
        c.query("SELECT * FROM ITEM");
        ADD_FAILURE() << "no error";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.connection_lost());
    }
    // After the loss, the connection reports that it is neither connected nor in a transaction.
    EXPECT_FALSE(c.connected());
    EXPECT_FALSE(c.in_transaction());
    // The next statement connects again; the lost transaction is gone.
    EXPECT_EQ(count(c), 1);
    // One session was opened at the start and a second after the loss.
    EXPECT_EQ(losing->opened, 2);
}

// Client SQL runs read-only and bounded; whatever it tries, the session goes
// on as before.
TEST_P(DbConformance, ReadOnlyQueriesRefuseEverythingButReading) {
    db->execute("INSERT INTO ITEM (CD_ITEM, NO_ITEM) VALUES (1, 'Pen')");
    db->execute("INSERT INTO ITEM (CD_ITEM, NO_ITEM) VALUES (2, 'Ink')");
    // Default limits are used here, since these checks are about what is refused and not about
    // bounds.
    const db::ReadOnlyLimits limits;
    // The list includes writes hidden behind a block, a second statement, and a WITH clause, as
    // well as attempts to attach another database and to turn the read-only setting off.
    const char* refused[] = {
        "INSERT INTO ITEM (CD_ITEM) VALUES (9)",
        "UPDATE ITEM SET NO_ITEM = 'x'",
        "DELETE FROM ITEM",
        "CREATE TABLE ESCAPED (A NUMBER)",
        "DROP TABLE ITEM",
        "BEGIN DELETE FROM ITEM; END;",
        "SELECT CD_ITEM FROM ITEM; DELETE FROM ITEM",
        "WITH X AS (SELECT 1 N FROM DUAL) DELETE FROM ITEM",
        "ATTACH DATABASE 'escaped.db' AS ESCAPED",
        "PRAGMA query_only = OFF",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        try {
            db->query_read_only(sql, {}, limits);
            ADD_FAILURE() << "not refused";
        } catch (const db::DatabaseError& e) {
            EXPECT_FALSE(e.connection_lost()) << e.what();
        }
    }
    // Both rows are still there, and ESCAPED was never created, so none of the refused statements
    // wrote anything.
    EXPECT_EQ(count(*db), 2);
    EXPECT_THROW(db->query("SELECT * FROM ESCAPED"), db::DatabaseError);

    struct Allowed {
        const char* sql;
        db::Binds binds;
        std::size_t rows;
    };
    const Allowed allowed[] = {
        {"SELECT CD_ITEM, NO_ITEM FROM ITEM ORDER BY CD_ITEM", {}, 2},
        {"select no_item from item where cd_item = :cd", {{"CD", 2}}, 1},
        {"SELECT A.CD_ITEM FROM ITEM A, ITEM B WHERE A.CD_ITEM = B.CD_ITEM", {}, 2},
        {"SELECT COUNT(*) QTD, MAX(NO_ITEM) M FROM ITEM", {}, 1},
        {"SELECT * FROM (SELECT CD_ITEM FROM ITEM ORDER BY CD_ITEM) WHERE ROWNUM <= 1", {}, 1},
    };
    for (const auto& a : allowed) {
        SCOPED_TRACE(a.sql);
        auto rows = db->query_read_only(a.sql, a.binds, limits);
        EXPECT_EQ(rows.size(), a.rows);
    }
    auto named =
        db->query_read_only("SELECT NO_ITEM FROM ITEM WHERE CD_ITEM = :CD", {{"CD", 1}}, limits);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named.text(0, "NO_ITEM"), "Pen");

    // The session writes as before: autocommit and a transaction of its own.
    db->execute("INSERT INTO ITEM (CD_ITEM) VALUES (3)");
    db->begin();
    db->execute("INSERT INTO ITEM (CD_ITEM) VALUES (4)");
    db->commit();
    EXPECT_EQ(count(*connect()), 4);
}

// Ids 1 to 40 go in one at a time under autocommit.
TEST_P(DbConformance, ReadOnlyQueriesStopAtTheirBoundsAndTheSessionGoesOn) {
    for (int i = 1; i <= 40; ++i)
        db->execute("INSERT INTO ITEM (CD_ITEM) VALUES (:CD)", {{"CD", i}});

    // Fourty rows to the sixth power: far longer than the bound.
    const db::ReadOnlyLimits quick{std::chrono::milliseconds(200), 0};
    const auto started = std::chrono::steady_clock::now();
    try {
        db->query_read_only("SELECT COUNT(*) N FROM ITEM A, ITEM B, ITEM C, ITEM D, ITEM E, ITEM F",
                            {}, quick);
        ADD_FAILURE() << "not stopped";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.code(), db::kLimitExceededCode) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));

    // The row bound allows exactly two rows. The query for ids up to 2 passes, and the one for ids
    // up to 3 returns a third row and is stopped.
    const db::ReadOnlyLimits two_rows{std::chrono::seconds(60), 2};
    EXPECT_EQ(
        db->query_read_only("SELECT CD_ITEM FROM ITEM WHERE CD_ITEM <= 2", {}, two_rows).size(),
        2u);
    try {
        db->query_read_only("SELECT CD_ITEM FROM ITEM WHERE CD_ITEM <= 3", {}, two_rows);
        ADD_FAILURE() << "not stopped";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.code(), db::kLimitExceededCode) << e.what();
    }

    // Inside a transaction it is refused, and the transaction goes on.
    db->begin();
    db->execute("INSERT INTO ITEM (CD_ITEM) VALUES (41)");
    EXPECT_THROW(db->query_read_only("SELECT CD_ITEM FROM ITEM", {}, two_rows), db::DatabaseError);
    db->execute("INSERT INTO ITEM (CD_ITEM) VALUES (42)");
    db->commit();
    // The count is 40 + 1 + 1 = 42. The refused read-only query left item 41 pending, and item 42
    // was added after it, so the transaction carried on through the refusal.
    EXPECT_EQ(count(*connect()), 42);
}

}  // namespace dero::test
