// Query forms client SQL and the remaining methods use: named queries
// (WITH), q'[...]' literals, analytic functions over partitions, month
// arithmetic and EXISTS, checked by the rows they return.

#include "translator_fixture.hpp"

namespace dero::db::sqlite::test {
namespace {

class QueryFormsTest : public TranslatorTest {
  protected:
    QueryFormsTest() {
        exec(
            "CREATE TABLE VENDA (NR NUMBER(10), CLIENTE NUMBER(10), VALOR NUMBER(12,2), "
            "DT DATE)");
        const char* rows[] = {"1, 10, 5, DATE '2024-01-31'", "2, 10, 7, DATE '2024-02-10'",
                              "3, 10, 1, DATE '2024-02-29'", "4, 20, 9, DATE '2024-03-01'",
                              "5, 20, 2, DATE '2024-03-15'"};
        for (const char* r : rows)
            exec(std::string("INSERT INTO VENDA (NR, CLIENTE, VALOR, DT) VALUES (") + r + ")");
    }
};

TEST_F(QueryFormsTest, NamedQueriesAreReadAsTables) {
    EXPECT_EQ(rows("WITH T AS (SELECT CLIENTE, SUM(VALOR) TOTAL FROM VENDA GROUP BY CLIENTE) "
                   "SELECT CLIENTE, TOTAL FROM T WHERE TOTAL > 11 ORDER BY CLIENTE"),
              (Rows{{"10", "13"}}));
    // A later query reads an earlier one; column names given in the clause.
    EXPECT_EQ(rows("WITH A (C, N) AS (SELECT CLIENTE, COUNT(*) FROM VENDA GROUP BY CLIENTE), "
                   "B AS (SELECT C FROM A WHERE N = 2) SELECT V.NR FROM VENDA V, B "
                   "WHERE V.CLIENTE = B.C ORDER BY V.NR"),
              (Rows{{"4"}, {"5"}}));
    // Inside a sub-query and an INSERT.
    EXPECT_EQ(value("SELECT COUNT(*) FROM VENDA WHERE NR IN (WITH M AS (SELECT MAX(NR) X FROM "
                    "VENDA) SELECT X FROM M)"),
              "1");
    exec(
        "INSERT INTO VENDA (NR, CLIENTE, VALOR) WITH N AS (SELECT 6 NR FROM DUAL) "
        "SELECT NR, 30, '2,5' FROM N");
    EXPECT_EQ(value("SELECT VALOR FROM VENDA WHERE NR = 6"), "2.5");
    // The types of its columns drive conversions as a table's would.
    EXPECT_EQ(error_of("WITH T AS (SELECT NR FROM VENDA) SELECT * FROM T WHERE NR = '1.0'"),
              "ORA-01722: invalid number");
}

TEST_F(QueryFormsTest, AlternativeQuotingTakesQuotesAsText) {
    EXPECT_EQ(value("SELECT q'[it's]' FROM DUAL"), "it's");
    EXPECT_EQ(value("SELECT Q'{a 'b' c}' || q'<x>' || q'!y!' FROM DUAL"), "a 'b' cxy");
    EXPECT_EQ(value("SELECT NQ'(z)' FROM DUAL"), "z");
}

TEST_F(QueryFormsTest, AnalyticFunctionsOverPartitions) {
    // The five latest per customer, as the history lists number them.
    EXPECT_EQ(rows("SELECT * FROM (SELECT ROW_NUMBER() OVER(PARTITION BY A.CLIENTE ORDER BY "
                   "A.NR DESC) LINHA, A.* FROM (SELECT NR, CLIENTE FROM VENDA) A) "
                   "WHERE LINHA BETWEEN 1 AND 2 ORDER BY CLIENTE, LINHA"),
              (Rows{{"1", "3", "10"}, {"2", "2", "10"}, {"1", "5", "20"}, {"2", "4", "20"}}));
    EXPECT_EQ(rows("SELECT NR, LEAD(NR) OVER (PARTITION BY CLIENTE ORDER BY DT) PROXIMO, "
                   "LAG(VALOR, 1, 0) OVER (ORDER BY NR) ANTERIOR, "
                   "SUM(VALOR) OVER (PARTITION BY CLIENTE) TOTAL FROM VENDA ORDER BY NR"),
              (Rows{{"1", "2", "0", "13"},
                    {"2", "3", "5", "13"},
                    {"3", "<null>", "7", "13"},
                    {"4", "5", "1", "11"},
                    {"5", "<null>", "9", "11"}}));
}

TEST_F(QueryFormsTest, MonthArithmeticAndExistsForms) {
    EXPECT_EQ(value("SELECT LAST_DAY(ADD_MONTHS(DATE '2024-03-15', -1)) FROM DUAL"), "2024-02-29");
    EXPECT_EQ(value("SELECT ADD_MONTHS(DATE '2024-01-31', 1) FROM DUAL"), "2024-02-29");
    // The first day of the month three months back, as the dashboards use it.
    EXPECT_EQ(value("SELECT TRUNC(LAST_DAY(ADD_MONTHS(DATE '2024-03-15', -4)) + 1) FROM DUAL"),
              "2023-12-01");
    EXPECT_EQ(rows("SELECT V.NR FROM VENDA V WHERE EXISTS (SELECT 1 FROM VENDA W WHERE "
                   "W.CLIENTE = V.CLIENTE AND W.NR > V.NR) AND NOT EXISTS (SELECT NULL FROM "
                   "DUAL WHERE V.VALOR > 6) ORDER BY V.NR"),
              (Rows{{"1"}}));
    EXPECT_EQ(value("SELECT CASE WHEN EXISTS (SELECT 1 FROM VENDA WHERE VALOR > 8) THEN 'S' "
                    "ELSE 'N' END FROM DUAL"),
              "S");
}

}  // namespace
}  // namespace dero::db::sqlite::test
