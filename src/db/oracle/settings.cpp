/*
 * Reads two timeouts from the environment over OracleSettings' defaults, and adds an idle-probe
 * interval to connect strings. with_expire_time picks where the option goes from the string's
 * shape, and returns the input unchanged whenever it cannot tell.
 */
#include "db/oracle/settings.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace dero::db::oracle {

namespace {

// Whole seconds from the environment variable `name`, or `fallback`.
std::chrono::milliseconds seconds_from(const char* name, std::chrono::milliseconds fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    std::string_view s(text);
    long long seconds = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), seconds);
    // Trailing characters, a negative value or more than 86400 seconds all keep the fallback, so
    // "90" gives 90000 ms but "90s" or "1.5" gives the default.
    if (ec != std::errc() || p != s.data() + s.size() || seconds < 0 || seconds > 86400)
        return fallback;
    return std::chrono::seconds(seconds);
}

std::string upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

}  // namespace

OracleSettings settings_from_environment() {
    OracleSettings settings;
    settings.call_timeout = seconds_from("DERO_ORACLE_CALL_TIMEOUT", settings.call_timeout);
    settings.ping_after_idle =
        seconds_from("DERO_ORACLE_PING_AFTER_IDLE", settings.ping_after_idle);
    return settings;
}

std::string with_expire_time(std::string_view connect, int minutes) {
    const std::string text(connect);
    if (minutes <= 0 || text.empty())
        return text;
    // The search runs on an upper-cased copy, so any spelling of EXPIRE_TIME counts as already
    // set, while the returned string keeps its original case.
    const std::string up = upper(text);
    if (up.find("EXPIRE_TIME") != std::string::npos)
        return text;
    const std::string value = std::to_string(minutes);
    if (text.front() == '(') {
        // Connect descriptor: the entry goes right inside DESCRIPTION.
        auto at = up.find("(DESCRIPTION");
        if (at == std::string::npos)
            return text;
        auto eq = up.find('=', at);
        if (eq == std::string::npos)
            return text;
        // The entry goes after the first '=' following DESCRIPTION: "(DESCRIPTION=(ADDRESS=...))"
        // with 1 minute becomes "(DESCRIPTION=(EXPIRE_TIME=1)(ADDRESS=...))".
        return text.substr(0, eq + 1) + "(EXPIRE_TIME=" + value + ")" + text.substr(eq + 1);
    }
    // A TNS alias is a plain name; Easy Connect names a host and a service.
    if (text.find_first_of("/:") == std::string::npos)
        return text;
    // A string that already carries options gets '&' instead of '?': "db:1521/svc?x=1" becomes
    // "db:1521/svc?x=1&expire_time=1".
    return text + (text.find('?') == std::string::npos ? "?" : "&") + "expire_time=" + value;
}

}  // namespace dero::db::oracle
