/*
 * Splits "user/password@connect" text into a Login; the user ends at the first '/', and an empty
 * user or a missing '/' gives nothing.
 */
#include "db/oracle/login.hpp"

namespace dero::db::oracle {

std::optional<Login> parse_login(std::string_view text) {
    auto slash = text.find('/');
    if (slash == std::string_view::npos || slash == 0)
        return std::nullopt;
    Login login;
    login.user = std::string(text.substr(0, slash));
    std::string_view rest = text.substr(slash + 1);
    // The last '@' wins: "a/p@x@db" gives password "p@x" and connect string "db".
    auto at = rest.rfind('@');
    if (at == std::string_view::npos) {
        login.password = std::string(rest);
    } else {
        login.password = std::string(rest.substr(0, at));
        login.connect_string = std::string(rest.substr(at + 1));
    }
    return login;
}

}  // namespace dero::db::oracle
