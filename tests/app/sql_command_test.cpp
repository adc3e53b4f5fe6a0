/*
 * Runs the program's sql command against a working folder whose configuration names an embedded
 * SQLite database. It checks the tab-separated and JSON output of queries, the affected-row count
 * printed for other statements, and the suite's stored functions on that database. It also checks
 * that errors go to standard error with a failing status, that the monthly log stays untouched and
 * that --connect overrides the configuration. Each call points DERO_MOBILE_SYSTEM_DIR at a
 * temporary folder of the fixture.
 */
#include <gtest/gtest.h>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace dero {
namespace {

using test::run_dero;

// A working folder whose configuration names an embedded database in it.
class SqlCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // SERVER=sqlite:demo.db is a relative name, so the database file appears inside the
        // working folder, as the existence check after the inserts shows.
        work.write("Zozuzuz32.dll",
                   "[CONEXAO]\r\nUSUARIO=vendas\r\nPASS=segredo\r\nSERVER=sqlite:demo.db\r\n");
    }
    test::RunResult sql(std::vector<std::string> args) {
        // Puts the command name and its folder in front, so each test passes only its options and
        // the statement.
        args.insert(args.begin(), {"sql", "--dir", work.path().string()});
        return run_dero(args, {{"DERO_MOBILE_SYSTEM_DIR", system.path().string()}});
    }

    test::TempDir work;
    test::TempDir system;
};

TEST_F(SqlCommand, PrintsRowsAsTheServerRendersThemAndRowsAffectedOtherwise) {
    auto created =
        sql({"CREATE TABLE T (CD NUMBER(10), NOME VARCHAR2(20), VL NUMBER(10,2), DT DATE)"});
    ASSERT_EQ(created.exit_code, 0) << created.err;
    auto inserted =
        sql({"INSERT INTO T SELECT 1, 'um', 2.5, TO_DATE('05/01/2024 10:30:00', "
             "'DD/MM/YYYY HH24:MI:SS') FROM DUAL"});
    ASSERT_EQ(inserted.exit_code, 0) << inserted.err;
    // A statement without a result set prints only its affected-row count, here the single row of
    // the INSERT ... SELECT.
    EXPECT_EQ(inserted.out, "1\n");
    ASSERT_EQ(sql({"INSERT INTO T (CD) VALUES (2)"}).exit_code, 0);
    EXPECT_TRUE(std::filesystem::exists(work / "demo.db"));

    auto rows = sql({"SELECT cd, nome, vl, dt FROM T ORDER BY CD"});
    ASSERT_EQ(rows.exit_code, 0) << rows.err;
    // Column headers come out upper-case though the query named them in lower case. 2.5 is printed
    // as 2,5 and the date as dd/mm/yyyy hh:nn:ss. The second row's NULL columns are empty fields
    // between tabs.
    EXPECT_EQ(rows.out, "CD\tNOME\tVL\tDT\n1\tum\t2,5\t05/01/2024 10:30:00\n2\t\t\t\n");

    auto json = sql({"--json", "SELECT CD, NOME FROM T ORDER BY CD"});
    ASSERT_EQ(json.exit_code, 0) << json.err;
    // In JSON every value is a string keyed by its column name, and NULL becomes an empty string.
    EXPECT_EQ(json.out, "[{\"CD\":\"1\",\"NOME\":\"um\"},{\"CD\":\"2\",\"NOME\":\"\"}]\n");

    auto updated = sql({"UPDATE T SET NOME = 'x'"});
    // The UPDATE has no WHERE, so both rows count.
    EXPECT_EQ(updated.out, "2\n");

    // The suite's stored functions are there on the embedded database.
    ASSERT_EQ(sql({"CREATE TABLE PARAMETRO (CHAVE VARCHAR2(60), VALOR VARCHAR2(200), "
                   "VALOR_LONGO VARCHAR2(4000), DS_PARAMETRO VARCHAR2(200))"})
                  .exit_code,
              0);
    ASSERT_EQ(sql({"INSERT INTO PARAMETRO (CHAVE, VALOR) VALUES ('COR', 'azul')"}).exit_code, 0);
    auto function = sql({"SELECT F_VERIFICA_PARAMETRO('COR') V FROM DUAL"});
    ASSERT_EQ(function.exit_code, 0) << function.err;
    // F_VERIFICA_PARAMETRO('COR') is expected to yield the VALOR stored under that CHAVE in the
    // PARAMETRO table created above.
    EXPECT_EQ(function.out, "V\nazul\n");
}

TEST_F(SqlCommand, ADatabaseErrorGoesToStandardErrorWithAFailureStatus) {
    auto result = sql({"SELECT * FROM NO_SUCH_TABLE"});
    EXPECT_NE(result.exit_code, 0);
    // Nothing reaches standard output on failure, so a script reading it sees no partial result.
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("NO_SUCH_TABLE"), std::string::npos) << result.err;
}

// A DBA reads the start-up lines in the monthly log as server restarts: a
// tool run, successful or not, adds nothing there.
TEST_F(SqlCommand, LeavesTheMonthlyLogUntouched) {
    // The log file is seeded first so its bytes can be compared afterwards and no new monthly file
    // can appear beside it unnoticed.
    work.write("LOG/Log_1_2020.txt", "01/01/2020 10:00:00 - Iniciando aplicação\r\n");
    const auto before = work.read("LOG/Log_1_2020.txt");
    for (const char* statement : {"SELECT 1 A FROM DUAL", "SELECT * FROM NO_SUCH_TABLE"})
        sql({statement});
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(work / "LOG"))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"Log_1_2020.txt"});
    EXPECT_EQ(work.read("LOG/Log_1_2020.txt"), before);
}

TEST_F(SqlCommand, ConnectOptionOverridesTheConfiguration) {
    test::TempDir other;
    // The other folder holds no configuration at all. --connect alone supplies the database, and
    // the relative sqlite:x.db is created in that folder.
    auto result = run_dero({"sql", "--dir", other.path().string(), "--connect", "sqlite:x.db",
                            "SELECT 'a' A FROM DUAL"},
                           {{"DERO_MOBILE_SYSTEM_DIR", system.path().string()}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "A\na\n");
    EXPECT_TRUE(std::filesystem::exists(other / "x.db"));
}

}  // namespace
}  // namespace dero
