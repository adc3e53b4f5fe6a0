#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dero::db::oracle {

// A login written the way Oracle's tools take it: "user/password@connect",
// where connect is a TNS alias or an Easy Connect string
// ("host:port/service"). The user ends at the first '/', the connect string
// starts after the last '@' (so a password may hold '/' and '@'); without '@'
// the connect string is empty (the client's default database).
struct Login {
    std::string user;
    std::string password;
    std::string connect_string;
};

// Nothing when the text has no user or no '/'.
std::optional<Login> parse_login(std::string_view text);

}  // namespace dero::db::oracle
