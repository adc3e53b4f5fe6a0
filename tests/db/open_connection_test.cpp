/*
 * Tests that open_connection sends a connect string starting with sqlite:, in any letter case, to
 * an embedded file database found through the working folder, and sends any other string to the
 * Oracle driver.
 */
#include "db/factory/open_connection.hpp"

#include <gtest/gtest.h>

#include "db/error.hpp"
#include "support/temp_dir.hpp"

namespace dero::db {
namespace {

TEST(OpenConnection, EmbeddedConnectStringOpensTheFileInTheWorkingFolder) {
    test::TempDir dir;
    open_connection({"sqlite:a.db", "", "", dir.path()})->execute("CREATE TABLE T (A NUMBER)");
    EXPECT_TRUE(std::filesystem::exists(dir / "a.db"));
    for (const char* connect : {"sqlite:a.db", "SQLITE:a.db"}) {
        auto c = open_connection({connect, "user", "secret", dir.path()});
        // connected() is still false right after opening, yet the execute below runs.
        EXPECT_FALSE(c->connected());
        c->execute("INSERT INTO T VALUES (1)");
    }
    auto c = open_connection({"sqlite:" + (dir / "a.db").string(), "", "", "/nonexistent"});
    // Each of the two loop passes inserted one row, so the count is 2.
    EXPECT_EQ(c->query("SELECT COUNT(*) N FROM T").text(0, "N"), "2");
}

TEST(OpenConnection, AnythingElseGoesToOracle) {
    // No Oracle client here: the Oracle driver reports that, as a database error.
    auto c = open_connection({"dbhost:1521/ORCLPDB1", "u", "p", "/tmp"});
    EXPECT_THROW(c->connect(), DatabaseError);
    EXPECT_FALSE(c->connected());
}

}  // namespace
}  // namespace dero::db
