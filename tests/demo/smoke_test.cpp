/*
 * Checks that a demo fixture built with 20 holds exactly 20 CLIENTE rows.
 */
#include <gtest/gtest.h>

#include "demo/fixture.hpp"

TEST(Smoke, Creates) {
    dero::demo::Fixture db(20);
    auto c = db.connect();
    auto rows = c->query("SELECT COUNT(*) FROM CLIENTE");
    EXPECT_EQ(rows.rows[0][0].as_integer(), 20);
}
