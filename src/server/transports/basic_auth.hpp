#pragma once

#include <string_view>

namespace dero::server::transports {

// Whether an Authorization header carries "Basic <base64 of user:password>"
// with exactly these credentials. Compares in constant time.
bool basic_auth_matches(std::string_view header, std::string_view user, std::string_view password);

}  // namespace dero::server::transports
