/*
 * Checks an HTTP Basic Authorization header: the scheme is matched without regard to case, then
 * the base64 payload is decoded and split at its first colon. The user and the password are each
 * compared with same(), and both comparisons run before the results are combined.
 */
#include "server/transports/basic_auth.hpp"

#include "media/base64.hpp"

#include <optional>
#include <string>

namespace dero::server::transports {

namespace {

bool same(std::string_view a, std::string_view b) {
    // A length mismatch is folded into diff, and bytes past the end of b compare against 0, so the
    // loop always covers all of a.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return diff == 0;
}

}  // namespace

bool basic_auth_matches(std::string_view header, std::string_view user, std::string_view password) {
    constexpr std::string_view kScheme = "Basic ";
    if (header.size() < kScheme.size())
        return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(header[i])) !=
            std::tolower(static_cast<unsigned char>(kScheme[i])))
            return false;
    const auto bytes = media::base64_decode(header.substr(kScheme.size()));
    if (!bytes)
        return false;
    const std::string decoded(bytes->begin(), bytes->end());
    // Split at the first colon, so a colon after it stays part of the password.
    const auto colon = decoded.find(':');
    if (colon == std::string::npos)
        return false;
    bool user_ok = same(std::string_view(decoded).substr(0, colon), user);
    bool password_ok = same(std::string_view(decoded).substr(colon + 1), password);
    return user_ok && password_ok;
}

}  // namespace dero::server::transports
