// Without the Oracle client library (as on build and test hosts) connecting
// must fail fast with one clear message, every time, and leave the
// connection usable for a later attempt.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "db/connection.hpp"
#include "db/error.hpp"
#include "db/oracle/driver.hpp"
#include "support/temp_dir.hpp"

namespace dero::db::oracle {
namespace {

bool oracle_client_installed() {
    void* handle = dlopen("libclntsh.so", RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

TEST(OracleWithoutClient, ConnectingFailsWithOneClearMessage) {
    if (oracle_client_installed())
        GTEST_SKIP() << "the Oracle client library is installed on this host";

    test::TempDir dir;
    ConnectParams params{"db.example.invalid:1521/ORCL", "scott", "tiger", dir.path()};
    auto driver = make_oracle_driver();

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto start = std::chrono::steady_clock::now();
        try {
            driver->open(params);
            ADD_FAILURE() << "connected without an Oracle client";
        } catch (const DatabaseError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("Oracle Instant Client"), std::string::npos) << text;
            EXPECT_NE(text.find("LD_LIBRARY_PATH"), std::string::npos) << text;
            EXPECT_NE(text.find("libclntsh"), std::string::npos) << text;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }

    // Through the connection every method uses: the error reaches the caller
    // and the connection stays closed, ready to try again.
    Connection connection(driver, params);
    EXPECT_THROW(connection.query("SELECT 1 FROM DUAL"), DatabaseError);
    EXPECT_FALSE(connection.connected());
    EXPECT_THROW(connection.connect(), DatabaseError);
}

}  // namespace
}  // namespace dero::db::oracle
