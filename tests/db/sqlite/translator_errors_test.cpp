// What the translator cannot translate exactly it refuses, naming the
// construct and where it stands in the statement.

#include "translator_fixture.hpp"

namespace dero::db::sqlite::test {
namespace {

// Both tables are created through exec so the catalogue knows them before each case. They share
// column A, which lets the join cases qualify it as T.A and U.A.
class ErrorsTest : public TranslatorTest {
  protected:
    ErrorsTest() {
        exec("CREATE TABLE T (A NUMBER(10), B VARCHAR2(10))");
        exec("CREATE TABLE U (A NUMBER(10), C VARCHAR2(10))");
    }
};

TEST_F(ErrorsTest, UnsupportedConstructsAreNamedWithTheirPosition) {
    struct Case {
        const char* statement;
        const char* message;
    };
    const Case cases[] = {
        {"", "empty statement"},
        {"SELECT A FROM", "expected table name but found end of statement at line 1, column 14"},
        {"SELECT A FROM T CONNECT BY PRIOR A = B",
         "unsupported construct CONNECT at line 1, column 17"},
        {"SELECT A\n  FROM T\n START WITH A = 1",
         "unsupported construct START at line 3, column 2"},
        {"MERGE INTO T USING U ON (T.A = U.A)", "unsupported construct MERGE at line 1, column 1"},
        {"WITH X AS (SELECT 1 N FROM DUAL), X AS (SELECT 2 N FROM DUAL) SELECT * FROM X",
         "query name X given twice"},
        {"WITH X (P, Q) AS (SELECT 1 N FROM DUAL) SELECT * FROM X", "names 2 columns"},
        {"WITH X AS (SELECT 1 N FROM DUAL)", "expected SELECT but found end of statement"},
        // Oracle keeps conditions and values apart.
        {"SELECT A FROM T ORDER BY A AND 1 = 1",
         "a condition where a value is expected at line 1, column 26"},
        {"SELECT A = 1 FROM T", "a condition where a value is expected"},
        {"SELECT A FROM T GROUP BY A > 1", "a condition where a value is expected"},
        {"SELECT NVL(A = 1, 0) FROM T", "a condition where a value is expected"},
        {"SELECT (A > 1) + 1 FROM T", "a condition where a value is expected"},
        {"SELECT A FROM T WHERE A", "a value where a condition is expected at line 1, column 23"},
        {"SELECT A FROM T WHERE A = 1 AND B", "a value where a condition is expected"},
        {"SELECT A FROM T WHERE NOT A", "a value where a condition is expected"},
        {"SELECT CASE WHEN A THEN 1 END FROM T", "a value where a condition is expected"},
        {"SELECT A FROM T JOIN U ON T.A", "a value where a condition is expected"},
        {"UPDATE T SET A = (B = 'x')", "a condition where a value is expected"},
        {"SELECT A FROM T FOR UPDATE", "unsupported construct FOR at line 1, column 17"},
        {"SELECT CAST(A AS VARCHAR2(10)) FROM T", "unsupported construct CAST at line 1, column 8"},
        {"SELECT A FROM T WHERE A = ANY (1, 2)", "unsupported construct ANY"},
        {"SELECT A FROM T@REMOTO", "unexpected character '@' at line 1, column 16"},
        {"SELECT q'[x' FROM DUAL", "unterminated quoted literal q'...' at line 1, column 8"},
        {"SELECT q' x ' FROM DUAL", "malformed quoted literal"},
        {"SELECT 'abc FROM DUAL", "unterminated string literal at line 1, column 8"},
        {"SELECT A FROM T WHERE ROWNUM > 1",
         "unsupported use of ROWNUM in WHERE at line 1, column 23"},
        {"SELECT A FROM T WHERE ROWNUM = 1 OR A = 2", "unsupported use of ROWNUM in WHERE"},
        {"SELECT A FROM T ORDER BY ROWNUM", "unsupported use of ROWNUM"},
        {"SELECT COUNT(*) FROM T WHERE ROWNUM = 1", "ROWNUM limit in a grouped or DISTINCT query"},
        {"SELECT DISTINCT A FROM T WHERE ROWNUM <= 5",
         "ROWNUM limit in a grouped or DISTINCT query"},
        {"SELECT * FROM T, U WHERE ROWNUM <= 2 ORDER BY LENGTH(B)",
         "ROWNUM limit with ORDER BY on an expression outside the select list of a query "
         "with duplicate column A"},
        {"SELECT T.A FROM T, U WHERE T.A(+) = U.A(+)", "exactly one table"},
        {"SELECT T.A FROM T, U WHERE T.A = U.A(+) OR U.C = 'x'", "(+) inside an OR condition"},
        {"SELECT T.A FROM T, U WHERE T.A = U.A(+) AND U.A(+) IN (SELECT A FROM T)",
         "(+) together with a sub-query"},
        {"SELECT T.A FROM T JOIN U ON T.A = U.A(+)", "(+) inside an ANSI JOIN condition"},
        {"SELECT T.A FROM T, U WHERE T.A(+) = 1 AND U.A(+) = 2", "every table of the (+) join"},
        {"SELECT T.A(+) FROM T", "(+) outside a WHERE condition"},
        {"SELECT X FROM T", "unknown column X at line 1, column 8"},
        {"SELECT T.X FROM T", "unknown column T.X"},
        {"SELECT Z.A FROM T", "unknown table or alias Z"},
        {"SELECT F_NADA(A) FROM T", "unknown function F_NADA at line 1, column 8"},
        {"SELECT NVL(A) FROM T", "wrong number of arguments to NVL"},
        {"SELECT ROW_NUMBER() FROM T", "ROW_NUMBER needs an OVER clause"},
        {"SELECT A, B FROM T UNION SELECT A FROM U", "incorrect number of result columns"},
        {"SELECT A FROM T UNION SELECT A FROM U ORDER BY A + 1",
         "ORDER BY of a compound query must name a column"},
        {"SELECT (SELECT A, C FROM U) FROM T", "must yield one column"},
        {"CREATE OR REPLACE VIEW V AS SELECT A FROM T", "unsupported CREATE OR REPLACE VIEW"},
        {"CREATE TABLE W (A NUMBER REFERENCES T(A))", "unsupported construct REFERENCES"},
        {"CREATE SEQUENCE S CYCLE", "unsupported construct CYCLE"},
        {"INSERT INTO T (A, B) VALUES (1)", "not enough values"},
        {"INSERT INTO T (A, X) VALUES (1, 2)", "unknown column X"},
        {"UPDATE T SET A = 1 RETURNING A INTO :X", "unsupported construct RETURNING"},
        {"SELECT A FROM T; SELECT A FROM T", "unsupported construct SELECT at line 1, column 18"},
    };
    for (const auto& c : cases) {
        // The statement is attached to any failure below, because the loop itself gives no hint of
        // which case failed.
        SCOPED_TRACE(c.statement);
        const std::string message = error_of(c.statement);
        // Streaming the full message shows what the translator said when the expected fragment is
        // absent.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// Five thousand nested parentheses, and separately five thousand NOTs, must each be refused with a
// "nested too deeply" error instead of recursing until the stack overflows.
TEST_F(ErrorsTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    std::string deep = "SELECT ";
    for (int i = 0; i < 5000; ++i)
        deep += "(";
    deep += "1";
    for (int i = 0; i < 5000; ++i)
        deep += ")";
    deep += " FROM DUAL";
    // error_of catches only DatabaseError, so the refusal must be of that type; a success would
    // return "" and fail the find.
    EXPECT_NE(error_of(deep).find("nested too deeply"), std::string::npos);
    std::string nots = "SELECT A FROM T WHERE ";
    for (int i = 0; i < 5000; ++i)
        nots += "NOT ";
    nots += "A = 1";
    EXPECT_NE(error_of(nots).find("nested too deeply"), std::string::npos);
}

}  // namespace
}  // namespace dero::db::sqlite::test
