// The interface's conformance suite against a real Oracle database, given as
// ORACLE_TEST_CONNECT=user/password@connect-string. The user's schema is used
// as scratch space: the suite's tables and sequence are dropped and
// P_CONFORMANCE is (re)created before every test. A TNS alias is looked up in
// TNS_ADMIN (or the current folder).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/oracle/driver.hpp"
#include "db/oracle/login.hpp"

#if __has_include("support/db_conformance.hpp")
#include "support/db_conformance.hpp"
#define DERO_HAVE_CONFORMANCE 1
#else
#define DERO_HAVE_CONFORMANCE 0
#endif

namespace dero::test {
namespace {

constexpr const char* kVariable = "ORACLE_TEST_CONNECT";

std::optional<db::oracle::Login> test_login() {
    const char* value = std::getenv(kVariable);
    if (!value || !*value)
        return std::nullopt;
    return db::oracle::parse_login(value);
}

#if DERO_HAVE_CONFORMANCE

constexpr const char* kProcedure =
    "CREATE OR REPLACE PROCEDURE P_CONFORMANCE(V_NUMBER IN NUMBER, V_TEXT IN OUT VARCHAR2, "
    "V_DOUBLE OUT NUMBER, V_STATE OUT VARCHAR2) IS\n"
    "BEGIN\n"
    "  V_DOUBLE := V_NUMBER * 2;\n"
    "  V_STATE := CASE WHEN V_NUMBER IS NULL THEN 'NULL' ELSE 'SET' END;\n"
    "  V_TEXT := V_TEXT || '!';\n"
    "  EXECUTE IMMEDIATE 'INSERT INTO CONFORMANCE_CALLS (NOTE) VALUES (:1)' USING V_TEXT;\n"
    "  IF V_NUMBER < 0 THEN RAISE_APPLICATION_ERROR(-20001, 'negative'); END IF;\n"
    "END;";

// Leaves the schema as the suite expects a fresh one.
void reset_schema(const std::shared_ptr<db::Driver>& driver, const db::ConnectParams& params) {
    db::Connection c(driver, params);
    for (const char* drop : {"DROP TABLE ITEM PURGE", "DROP TABLE CONFORMANCE_CALLS PURGE",
                             "DROP SEQUENCE SEQ_CONFORMANCE"}) {
        try {
            c.execute(drop);
        } catch (const db::DatabaseError&) {
            // not there: already fresh
        }
    }
    c.execute(kProcedure);
}

ConformanceDatabase make_oracle_database() {
    const auto login = test_login();
    const char* tns = std::getenv("TNS_ADMIN");
    db::ConnectParams params{
        login->connect_string, login->user, login->password,
        tns && *tns ? std::filesystem::path(tns) : std::filesystem::current_path()};
    auto driver = db::oracle::make_oracle_driver();
    reset_schema(driver, params);
    return {driver, params, nullptr};
}

std::vector<ConformanceTarget> oracle_targets() {
    if (!test_login())
        return {};
    return {ConformanceTarget{"oracle", make_oracle_database}};
}

INSTANTIATE_TEST_SUITE_P(Oracle, DbConformance, ::testing::ValuesIn(oracle_targets()),
                         conformance_name);
// Without ORACLE_TEST_CONNECT the suite has no target; the test below says why.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DbConformance);

#endif

TEST(OracleConformance, RunsAgainstOracleTestConnect) {
    if (!DERO_HAVE_CONFORMANCE)
        GTEST_SKIP() << "the conformance suite (tests/support/db_conformance.hpp) is not built in";
    const char* value = std::getenv(kVariable);
    if (!value || !*value)
        GTEST_SKIP() << "Oracle conformance suite not run: set " << kVariable
                     << "=user/password@connect-string (TNS alias or host:port/service) to run "
                        "it against a scratch schema";
    EXPECT_TRUE(test_login()) << kVariable << " is not user/password@connect-string: " << value;
}

}  // namespace
}  // namespace dero::test
