// Oracle's built-ins and operators, one expression per case, evaluated
// through the translator on SQLite: NULL rules, '' as NULL, the session's
// number and date formats.

#include "translator_fixture.hpp"

namespace dero::db::sqlite::test {
namespace {

// expected is compared against the text that the fixture's run produces for the single cell.
struct Case {
    const char* expression;
    const char* expected;  // "<null>" for NULL
};

class FunctionsTest : public TranslatorTest {
  protected:
    // Each expression is wrapped as a one-column SELECT from DUAL. Any std::exception, including
    // DatabaseError and value's own runtime_error, is recorded as a failure so that the remaining
    // cases still run. The failure output also prints last_.sql, the translated text.
    void check(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.expression);
            try {
                EXPECT_EQ(value(std::string("SELECT ") + c.expression + " V FROM DUAL"), c.expected)
                    << last_.sql;
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what() << "\n" << last_.sql;
            }
        }
    }
};

TEST_F(FunctionsTest, EmptyTextIsNullEverywhere) {
    // Oracle's '' is NULL: concatenation skips it, LENGTH and the functions whose result would be
    // empty return NULL, and '' compares equal to nothing.
    check({
        {"NVL('', 'vazio')", "vazio"},
        {"CASE WHEN '' IS NULL THEN 'nulo' ELSE 'texto' END", "nulo"},
        {"'a' || '' || NULL || 'b'", "ab"},
        {"'' || ''", "<null>"},
        {"LENGTH('')", "<null>"},
        {"SUBSTR('abc', 5)", "<null>"},
        {"TRIM('   ')", "<null>"},
        {"REPLACE('aa', 'a')", "<null>"},
        {"NVL2('', 'cheio', 'vazio')", "vazio"},
        {"COALESCE('', NULL, 'c')", "c"},
        {"CASE WHEN 'a' = '' THEN 'igual' ELSE 'outro' END", "outro"},
    });
    // An empty text written by other means still reads as NULL in the built-ins.
    raw("CREATE TABLE CRU (V TEXT)");
    // Written through raw, so the row holds a real empty string rather than the NULL the
    // translator would bind.
    raw("INSERT INTO CRU VALUES ('')");
    EXPECT_EQ(value("SELECT NVL(V, NULL) FROM CRU"), "<null>");
    // NVL replaces the empty V with 'x', and concatenating the empty V adds nothing, so the result
    // is "x".
    EXPECT_EQ(value("SELECT NVL(V, 'x') || V FROM CRU"), "x");
    EXPECT_EQ(value("SELECT COALESCE(V, V) FROM CRU"), "<null>");
}

TEST_F(FunctionsTest, DecodeMatchesNullToNullAndConvertsLikeOracle) {
    // NULL matches NULL in DECODE, a miss with no default gives NULL, and NVL(NULL, 0) is the
    // number 0, so the search value '0' is converted to a number and matches.
    check({
        {"DECODE(NULL, NULL, 'igual', 'diferente')", "igual"},
        {"DECODE(1, 2, 'dois', 3, 'tres')", "<null>"},
        {"DECODE(2, 1, 'um', 2, 'dois', 'outro')", "dois"},
        {"DECODE('S', 'S', 'Sim', 'Nao')", "Sim"},
        {"DECODE(NVL(NULL, 0), '0', 'zero', 'outro')", "zero"},
        {"DECODE('X', NULL, 'nulo', 'outro')", "outro"},
    });
}

// NVL, NVL2, COALESCE, DECODE and CASE yield the type of their leading value
// (first argument, NVL2's second, first result), the other values converted
// to it; the comparison then converts text to that type as for a column.
TEST_F(FunctionsTest, NvlFamilyTakesTheTypeOfItsLeadingValue) {
    // The table gets one all-NULL row and one row of (901, 'x').
    exec("CREATE TABLE V (N NUMBER(10), T VARCHAR2(10))");
    exec("INSERT INTO V VALUES (NULL, NULL)");
    exec("INSERT INTO V VALUES (901, 'x')");
    // A count of 2 means the expression matched both rows. In the first case, NVL(N, '901')
    // becomes the number 901 for the NULL row and stays 901 for the other, and the text '901' in
    // the comparison is converted to that number. '0901' converts to 901 in the same way. A count
    // of 1 means only the NULL row matched: with T leading, the result is text, so 0 becomes '0'
    // and the date becomes the session format '15/03/2024', while 'x' matches neither.
    const Case cases[] = {
        {"NVL(N, '901') = '901'", "2"},
        {"NVL(N, '0901') = 901", "2"},
        {"NVL2(T, N, '901') = '901'", "2"},
        {"DECODE(T, 'x', N, '901') = '901'", "2"},
        {"COALESCE(N, NULL, '901') = '901'", "2"},
        {"CASE WHEN N IS NOT NULL THEN N ELSE '901' END = '901'", "2"},
        {"NVL(N, '901') IN ('901', '5')", "2"},
        {"NVL(N, '901') NOT IN ('5')", "2"},
        {"NVL(N, '901') BETWEEN '900' AND '1000'", "2"},
        {"NVL(N, '901') IN (SELECT '901' FROM DUAL)", "2"},
        {"NVL(T, 0) = '0'", "1"},
        {"NVL(T, DATE '2024-03-15') = '15/03/2024'", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        try {
            // COUNT(*) always yields exactly one row, which is what value requires.
            EXPECT_EQ(value(std::string("SELECT COUNT(*) FROM V WHERE ") + c.expression),
                      c.expected)
                << last_.sql;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << last_.sql;
        }
    }
}

TEST_F(FunctionsTest, NumbersAsTextTakeTheSessionsDecimalComma) {
    // Text output uses ',' for decimals and '.' for groups. Without FM, one leading position is
    // kept for the sign, as in " 0012", and a value too large for the mask fills it with '#'. A
    // bare TO_CHAR drops the leading zero, so 0.5 gives ",5". Numeric results, such as '1,5' + 1
    // or the TO_NUMBER results, are shown in the fixture's own %.15g form with '.'. MOD(7, 0)
    // returns 7, MOD takes the sign of the dividend, and ROUND(-2.5) rounds away from zero to -3.
    check({
        {"TO_CHAR(1234.5, 'FM999G999G990D90')", "1.234,50"},
        {"TO_CHAR(0.5, 'FM999G999G990D90')", "0,50"},
        {"TO_CHAR(-1234567.891, 'FM999G999G990D90')", "-1.234.567,89"},
        {"TO_CHAR(1234567890, 'FM999G999G990D90')", "###############"},
        {"TO_CHAR(2.675, 'FM990D00')", "2,68"},
        {"TO_CHAR(12, '0000')", " 0012"},
        {"TO_CHAR(12, '9999')", "   12"},
        {"TO_CHAR(1.5, 'FM990D99')", "1,5"},
        {"'R$' || TO_CHAR(10, 'FM999G999G990D90')", "R$10,00"},
        {"TO_CHAR(1234.5)", "1234,5"},
        {"TO_CHAR(0.5)", ",5"},
        {"TO_CHAR(-0.25)", "-,25"},
        {"TO_CHAR(100)", "100"},
        {"TO_CHAR(ROUND(2.675, 2))", "2,68"},
        {"'Total: ' || 2.5", "Total: 2,5"},
        {"TO_NUMBER('1,5') * 2", "3"},
        {"TO_NUMBER(' 7 ')", "7"},
        {"TO_NUMBER('1.234,56', '9G999D99')", "1234.56"},
        {"'5' + 1", "6"},
        {"'1,5' + 1", "2.5"},
        {"5 / 2", "2.5"},
        {"6 / 3", "2"},
        {"MOD(7, 3)", "1"},
        {"MOD(-7, 3)", "-1"},
        {"MOD(7, 0)", "7"},
        {"ROUND(1234.5678, 2)", "1234.57"},
        {"ROUND(1234.5678, -2)", "1200"},
        {"ROUND(-2.5)", "-3"},
        {"TRUNC(1234.5678, 1)", "1234.5"},
        {"TRUNC(-2.7)", "-2"},
        {"CEIL(2.1)", "3"},
        {"FLOOR(-2.1)", "-3"},
        {"ABS(-4)", "4"},
        {"SIGN(-0.5)", "-1"},
        {"POWER(2, 10)", "1024"},
        {"SQRT(16)", "4"},
        {"GREATEST(3, 7, 5)", "7"},
        {"GREATEST(-2, 0)", "0"},
        {"GREATEST(1, NULL)", "<null>"},
        {"LEAST('b', 'a', 'c')", "a"},
        {"NULLIF(1, 1)", "<null>"},
        {"NULLIF(1, 2)", "1"},
    });
}

TEST_F(FunctionsTest, TextFunctionsCountCharactersNotBytes) {
    // Positions and lengths count characters, so position 6 of 'Conceição' starts at 'i'. A
    // negative start counts from the end, start 0 acts as 1, and length 0 gives NULL. INSTR with
    // start -1 searches backward and finds the last 'an', at 4.
    check({
        {"SUBSTR('Conceição', 6)", "ição"},
        {"SUBSTR('abcdef', -3, 2)", "de"},
        {"SUBSTR('abcdef', 0, 2)", "ab"},
        {"SUBSTR('abc', 2, 0)", "<null>"},
        {"SUBSTR(12345, 2, 3)", "234"},
        {"LENGTH('ação')", "4"},
        {"INSTR('banana', 'an')", "2"},
        {"INSTR('banana', 'an', 1, 2)", "4"},
        {"INSTR('banana', 'an', -1)", "4"},
        {"INSTR('banana', 'x')", "0"},
        {"INITCAP('joão DA silva-souza')", "João Da Silva-Souza"},
        {"UPPER('ação')", "AÇÃO"},
        {"LOWER('ÁGUA')", "água"},
        {"LPAD(7, 4, '0')", "0007"},
        {"LPAD('abcdef', 3)", "abc"},
        {"RPAD('ab', 5, 'xy')", "abxyx"},
        {"LTRIM('xxabc', 'x')", "abc"},
        {"RTRIM('abc  ')", "abc"},
        {"TRIM(' a b ')", "a b"},
        {"TRIM(LEADING '0' FROM '0012')", "12"},
        {"REPLACE('a-b-c', '-', '/')", "a/b/c"},
        {"CHR(65) || CHR(66)", "AB"},
        {"ASCII('A')", "65"},
        {"LENGTH(CHR(13))", "1"},
    });
}

TEST_F(FunctionsTest, LikeIsCaseSensitive) {
    // The A% patterns fail against 'abc' because of case. '_' matches the single character 'ç'.
    // NULL LIKE is unknown, so it falls to the ELSE.
    check({
        {"CASE WHEN 'abc' LIKE 'a%' THEN 1 ELSE 0 END", "1"},
        {"CASE WHEN 'abc' LIKE 'A%' THEN 1 ELSE 0 END", "0"},
        {"CASE WHEN 'abc' NOT LIKE 'A%' THEN 1 ELSE 0 END", "1"},
        {"CASE WHEN 'ação' LIKE 'a_ão' THEN 1 ELSE 0 END", "1"},
        {"CASE WHEN '10%' LIKE '10!%' ESCAPE '!' THEN 1 ELSE 0 END", "1"},
        {"CASE WHEN '100' LIKE '10!%' ESCAPE '!' THEN 1 ELSE 0 END", "0"},
        {"CASE WHEN NULL LIKE '%' THEN 1 ELSE 0 END", "0"},
    });
}

TEST_F(FunctionsTest, DatesAreJulianDaysWithOraclesArithmetic) {
    // 10:30 is 10.5 / 24 = 0.4375 of a day, which is what SYSDATE - TRUNC(SYSDATE) must return.
    set_now(DateTime{2024, 3, 15, 10, 30, 0, 0});
    // ADD_MONTHS clamps to the month's last day, so 31/01 plus one month gives 29/02. LAST_DAY of
    // November 2023 plus 1 gives 01/12/2023. RR maps 49 to 2049 and 50 to 1950. TO_DATE(SYSDATE,
    // ...) first converts SYSDATE to text in the session format, so the time is lost. ROUND to MM
    // goes up from the 16th. Weeks start on Sunday, so Friday gives D = 6 and TRUNC to D gives
    // 10/03. Month and day names are Portuguese, padded unless FM is given. An input that ends
    // before the mask's time fields is accepted.
    check({
        {"TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:mi:ss')", "15/03/2024 10:30:00"},
        {"TO_CHAR(SYSDATE + 1, 'DD/MM/RRRR')", "16/03/2024"},
        {"TO_CHAR(TRUNC(SYSDATE), 'DD/MM/YYYY HH24:MI')", "15/03/2024 00:00"},
        {"TRUNC(SYSDATE) - TO_DATE('01/03/2024', 'DD/MM/YYYY')", "14"},
        {"SYSDATE - TRUNC(SYSDATE)", "0.4375"},
        {"TO_CHAR(TRUNC((LAST_DAY(ADD_MONTHS(SYSDATE, -4)) + 1)), 'DD/MM/YYYY')", "01/12/2023"},
        {"TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2024', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY')", "29/02/2024"},
        {"TO_CHAR(ADD_MONTHS(TO_DATE('29/02/2024', 'DD/MM/YYYY'), 12), 'DD/MM/YYYY')",
         "28/02/2025"},
        {"TO_CHAR(LAST_DAY(TO_DATE('10/02/2023', 'DD/MM/YYYY')), 'DD')", "28"},
        {"MONTHS_BETWEEN(TO_DATE('15/03/2024', 'DD/MM/YYYY'), TO_DATE('15/01/2024', "
         "'DD/MM/YYYY'))",
         "2"},
        {"TRIM(TO_CHAR(TO_DATE(3, 'MM'), 'MONTH'))", "MARÇO"},
        {"TO_CHAR(TO_DATE('03', 'MM'), 'Month')", "Março    "},
        {"TO_CHAR(TO_DATE('15/03/2024', 'DD/MM/YYYY'), 'FMDay, DD MON YYYY')",
         "Sexta-feira, 15 MAR 2024"},
        {"TO_CHAR(TO_DATE('01/01/49', 'DD/MM/RR'), 'YYYY')", "2049"},
        {"TO_CHAR(TO_DATE('01/01/50', 'DD/MM/RR'), 'YYYY')", "1950"},
        {"TO_CHAR(TO_DATE('01/01/2020', 'DD/MM/RRRR'), 'YYYY')", "2020"},
        {"TO_CHAR(TO_DATE(SYSDATE, 'DD/MM/RRRR'), 'DD/MM/YYYY HH24:MI')", "15/03/2024 00:00"},
        {"TO_CHAR(TO_DATE('05/04/2024 13:45:10', 'DD/MM/YYYY HH24:MI:SS'), 'HH:MI:SS PM')",
         "01:45:10 PM"},
        {"TO_CHAR(TO_DATE('05/04/2024', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY')", "05/04/2024"},
        {"TO_CHAR(TRUNC(SYSDATE, 'MM'), 'DD/MM/YYYY')", "01/03/2024"},
        {"TO_CHAR(TRUNC(SYSDATE, 'YYYY'), 'DD/MM/YYYY')", "01/01/2024"},
        {"TO_CHAR(ROUND(SYSDATE, 'MM'), 'DD/MM/YYYY')", "01/03/2024"},
        {"TO_CHAR(ROUND(TO_DATE('16/03/2024', 'DD/MM/YYYY'), 'MM'), 'DD/MM/YYYY')", "01/04/2024"},
        {"TO_CHAR(TRUNC(SYSDATE, 'D'), 'DD/MM/YYYY')", "10/03/2024"},
        {"EXTRACT(YEAR FROM SYSDATE)", "2024"},
        {"EXTRACT(MONTH FROM SYSDATE)", "3"},
        {"TO_CHAR(SYSDATE, 'D DY')", "6 SEX"},
        {"TO_CHAR(DATE '2024-02-29', 'DD/MM/YYYY')", "29/02/2024"},
        {"CASE WHEN SYSDATE > '01/03/2024' THEN 'depois' ELSE 'antes' END", "depois"},
        // Without a mask a date takes the session's DD/MM/RRRR.
        {"'Data: ' || TRUNC(SYSDATE)", "Data: 15/03/2024"},
        {"TO_CHAR(SYSDATE)", "15/03/2024"},
    });
}

// Each expression must fail with a message that contains the Oracle error code.
TEST_F(FunctionsTest, InvalidValuesFailWithOraclesErrors) {
    struct Bad {
        const char* expression;
        const char* error;
    };
    const Bad cases[] = {
        {"TO_NUMBER('abc')", "ORA-01722"},
        {"'x' + 1", "ORA-01722"},
        {"1 / 0", "ORA-01476"},
        {"TO_DATE('32/01/2024', 'DD/MM/YYYY')", "ORA-01847"},
        {"TO_DATE('01/13/2024', 'DD/MM/YYYY')", "ORA-01843"},
        {"TO_DATE('01/01/2024 10:00', 'DD/MM/YYYY')", "ORA-01830"},
        {"TO_DATE('aa/01/2024', 'DD/MM/YYYY')", "ORA-01858"},
        {"TO_DATE('01/01/2024 25:00', 'DD/MM/YYYY HH24:MI')", "ORA-01850"},
        {"TO_CHAR(SYSDATE, 'XYZ')", "ORA-01821"},
        {"SQRT(-1)", "ORA-01428"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        // error_of runs the statement a second time only to show the actual message when the code
        // is not found.
        EXPECT_NE(error_of(std::string("SELECT ") + c.expression + " FROM DUAL").find(c.error),
                  std::string::npos)
            << error_of(std::string("SELECT ") + c.expression + " FROM DUAL");
    }
}

}  // namespace
}  // namespace dero::db::sqlite::test
