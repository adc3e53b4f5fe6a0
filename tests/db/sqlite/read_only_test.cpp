// What only the embedded engine has to refuse in a read-only query: sequence
// draws and what the suite's routines (C++ functions running statements of
// their own on the session) would write.

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "db/error.hpp"
#include "db/sqlite/engine.hpp"
#include "support/temp_dir.hpp"

namespace dero::db::sqlite {
namespace {

class ReadOnlyEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        FunctionDefinition writes;
        writes.signature = {"F_GRAVA", {"V_X"}, Type::Integer, ""};
        writes.body = [](Session& s, const std::vector<Value>& a) -> Value {
            return s.execute("INSERT INTO NOTA (TEXTO) VALUES (:T)", {{"T", a.at(0)}});
        };
        routines->add_function(writes);
        FunctionDefinition draws;
        draws.signature = {"F_SORTEIA", {}, Type::Integer, ""};
        draws.body = [](Session& s, const std::vector<Value>&) -> Value {
            return s.query("SELECT SEQ_NOTA.NEXTVAL N FROM DUAL", {}).rows.at(0).at(0);
        };
        routines->add_function(draws);
        FunctionDefinition reads;
        reads.signature = {"F_CONTA", {}, Type::Integer, ""};
        reads.body = [](Session& s, const std::vector<Value>&) -> Value {
            return s.query("SELECT COUNT(*) N FROM NOTA", {}).rows.at(0).at(0);
        };
        routines->add_function(reads);

        EngineOptions options;
        options.routines = routines;
        db = std::make_unique<Connection>(make_sqlite_driver(options),
                                          ConnectParams{"sqlite:ro.db", "", "", dir.path()});
        db->execute("CREATE TABLE NOTA (TEXTO VARCHAR2(20))");
        db->execute("CREATE SEQUENCE SEQ_NOTA");
    }

    test::TempDir dir;
    std::shared_ptr<Routines> routines = std::make_shared<Routines>();
    std::unique_ptr<Connection> db;
};

TEST_F(ReadOnlyEngine, SequenceDrawsAndWritingRoutinesAreRefusedAndLeaveNoTrace) {
    // Run once outside: their statements are now prepared in the session's cache.
    EXPECT_EQ(db->query("SELECT F_GRAVA('antes') N FROM DUAL").rows.at(0).at(0).as_integer(), 1);
    EXPECT_EQ(db->query("SELECT F_SORTEIA() N FROM DUAL").rows.at(0).at(0).as_integer(), 1);

    const ReadOnlyLimits limits;
    for (const char* sql : {"SELECT SEQ_NOTA.NEXTVAL N FROM DUAL", "SELECT F_SORTEIA() N FROM DUAL",
                            "SELECT F_GRAVA('dentro') N FROM DUAL",
                            "SELECT TEXTO FROM NOTA WHERE F_GRAVA(TEXTO) = 1"}) {
        SCOPED_TRACE(sql);
        try {
            db->query_read_only(sql, {}, limits);
            ADD_FAILURE() << "not refused";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.code(), kReadOnlyRefusedCode) << e.what();
        }
    }
    // Reading routines and the current value are fine.
    auto rows = db->query_read_only("SELECT F_CONTA() N, SEQ_NOTA.CURRVAL C FROM DUAL", {}, limits);
    EXPECT_EQ(rows.text(0, "N"), "1");
    EXPECT_EQ(rows.text(0, "C"), "1");

    // Nothing was written or drawn, and both work again outside.
    EXPECT_EQ(db->query("SELECT SEQ_NOTA.NEXTVAL N FROM DUAL").rows.at(0).at(0).as_integer(), 2);
    EXPECT_EQ(db->query("SELECT F_GRAVA('depois') N FROM DUAL").rows.at(0).at(0).as_integer(), 1);
    EXPECT_EQ(db->query("SELECT TEXTO FROM NOTA ORDER BY TEXTO").size(), 2u);
}

}  // namespace
}  // namespace dero::db::sqlite
