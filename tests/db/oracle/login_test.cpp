/*
 * Checks how parse_login splits user/password@connect text.
 */
#include "db/oracle/login.hpp"

#include <gtest/gtest.h>

namespace dero::db::oracle {
namespace {

TEST(OracleLogin, SplitsUserPasswordAndConnectString) {
    struct Case {
        const char* text;
        const char* user;
        const char* password;
        const char* connect;
    };
    // The user ends at the first slash and the connect string starts after the last @, so the
    // password may hold both, as in "p@ss/w0rd". With no @ the connect string is empty, and an
    // empty password is accepted.
    const Case cases[] = {
        {"app/secret@db.local:1521/ORCLPDB1", "app", "secret", "db.local:1521/ORCLPDB1"},
        {"app/secret@PRODUCAO", "app", "secret", "PRODUCAO"},
        {"app/p@ss/w0rd@host/svc", "app", "p@ss/w0rd", "host/svc"},
        {"app/secret", "app", "secret", ""},
        {"app/@host/svc", "app", "", "host/svc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto login = parse_login(c.text);
        ASSERT_TRUE(login);
        EXPECT_EQ(login->user, c.user);
        EXPECT_EQ(login->password, c.password);
        EXPECT_EQ(login->connect_string, c.connect);
    }
    // Rejected: empty text, no slash, or an empty user.
    for (const char* bad : {"", "app", "/secret@host", "app@host"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_login(bad));
    }
}

}  // namespace
}  // namespace dero::db::oracle
