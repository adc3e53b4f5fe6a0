#include "server/transports/basic_auth.hpp"

#include <optional>
#include <string>

namespace dero::server::transports {

namespace {

std::optional<std::string> base64_decode(std::string_view in) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    while (!in.empty() && in.back() == '=')
        in.remove_suffix(1);
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : in) {
        int v = value(c);
        if (v < 0)
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

bool same(std::string_view a, std::string_view b) {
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
    auto decoded = base64_decode(header.substr(kScheme.size()));
    if (!decoded)
        return false;
    auto colon = decoded->find(':');
    if (colon == std::string::npos)
        return false;
    bool user_ok = same(std::string_view(*decoded).substr(0, colon), user);
    bool password_ok = same(std::string_view(*decoded).substr(colon + 1), password);
    return user_ok && password_ok;
}

}  // namespace dero::server::transports
