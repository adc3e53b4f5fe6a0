// CREATE statements: what they tell the engine's catalogue and what the
// created objects accept.

#include "translator_fixture.hpp"

namespace dero::db::sqlite::test {
namespace {

class DdlTest : public TranslatorTest {};

// The declared type is kept as written except that spaces after commas are dropped, e.g.
// "NUMBER(5, 0)" is reported as "NUMBER(5,0)". NUMBER with a precision and no scale, or scale 0,
// reports Integer; NUMBER with a nonzero scale, or with no precision at all, reports Number.
TEST_F(DdlTest, TablesKeepDeclaredTypesAndReportValueTypes) {
    Translation t = exec(
        "CREATE TABLE DOC (NR NUMBER(10) NOT NULL, VL NUMBER(12,2) DEFAULT 0, QT NUMBER, "
        "INTEIRO NUMBER(5, 0), NOME VARCHAR2(60 CHAR), FLAG CHAR(1) DEFAULT 'N', OBS CLOB, "
        "DT DATE DEFAULT SYSDATE, FOTO BLOB, CONSTRAINT PK_DOC PRIMARY KEY (NR))");
    EXPECT_EQ(t.object_name, "DOC");
    const std::vector<std::pair<std::string, Type>> expected = {
        {"NUMBER(10)", Type::Integer},  {"NUMBER(12,2)", Type::Number},    {"NUMBER", Type::Number},
        {"NUMBER(5,0)", Type::Integer}, {"VARCHAR2(60 CHAR)", Type::Text}, {"CHAR(1)", Type::Text},
        {"CLOB", Type::Text},           {"DATE", Type::DateTime},          {"BLOB", Type::Binary}};
    // ASSERT rather than EXPECT, so that a short column list stops the test before the loop
    // indexes past its end.
    ASSERT_EQ(t.object_columns.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(t.object_columns[i].declared_type, expected[i].first);
        // Streaming the declared type names which column failed, since the loop index alone would
        // not show it.
        EXPECT_EQ(t.object_columns[i].type, expected[i].second) << expected[i].first;
    }
    exec("INSERT INTO DOC (NR, NOME) VALUES (1, 'a')");
    // VL and FLAG take their defaults, and DT takes SYSDATE, which is the fixture's fixed
    // statement time of 2024-03-15 10:30.
    EXPECT_EQ(rows("SELECT VL, FLAG, TO_CHAR(DT, 'DD/MM/YYYY HH24:MI') FROM DOC"),
              (Rows{{"0", "N", "15/03/2024 10:30"}}));
    // NR = 1 is already taken, so the primary key refuses it.
    EXPECT_THROW(exec("INSERT INTO DOC (NR) VALUES (1)"), DatabaseError);
    // NR is left out, so NOT NULL refuses the row.
    EXPECT_THROW(exec("INSERT INTO DOC (VL) VALUES (1)"), DatabaseError);
}

TEST_F(DdlTest, ViewsIndexesAndSequences) {
    exec("CREATE TABLE ITEM (CD NUMBER(10), DS VARCHAR2(20), DT DATE)");
    // The view's column names come from its own list and not from the SELECT; QUANDO keeps the
    // DateTime type of TRUNC(DT).
    Translation v = exec("CREATE VIEW V_ITEM (CODIGO, QUANDO) AS SELECT CD, TRUNC(DT) FROM ITEM");
    ASSERT_EQ(v.object_columns.size(), 2u);
    EXPECT_EQ(v.object_columns[0].name, "CODIGO");
    EXPECT_EQ(v.object_columns[1].type, Type::DateTime);
    Translation i = exec("CREATE UNIQUE INDEX IX_ITEM ON ITEM (CD, DS DESC)");
    EXPECT_EQ(i.kind, StatementKind::CreateIndex);
    exec("INSERT INTO ITEM VALUES (1, 'a', SYSDATE)");
    // The unique index covers the pair (CD, DS), so repeating 1, 'a' is refused.
    EXPECT_THROW(exec("INSERT INTO ITEM VALUES (1, 'a', SYSDATE)"), DatabaseError);
    // QUANDO is typed DateTime, so the fixture renders it as a date; after TRUNC it is midnight,
    // so only the day is shown.
    EXPECT_EQ(rows("SELECT CODIGO, QUANDO FROM V_ITEM"), (Rows{{"1", "2024-03-15"}}));
    // A sequence creates no SQLite object: exec only records it in the catalogue and in the
    // in-memory counter map. MINVALUE becomes the start value and the increment defaults to 1.
    Translation s = exec("CREATE SEQUENCE SEQ_ITEM MINVALUE 5 NOCACHE NOCYCLE");
    EXPECT_EQ(s.kind, StatementKind::CreateSequence);
    EXPECT_EQ(s.sequence_start, 5);
    EXPECT_EQ(s.sequence_increment, 1);
    EXPECT_TRUE(s.sql.empty());
}

}  // namespace
}  // namespace dero::db::sqlite::test
