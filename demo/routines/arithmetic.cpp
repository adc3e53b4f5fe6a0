/*
 * Pure numeric and text helpers that share no state: decimal rounding with an optional
 * half-to-even rule, conversion between decimal hours and clock text, a repeating-key XOR shown as
 * hex, ASCII folding of UTF-8 Latin letters, and a walk through working hours on Julian day
 * numbers. Each function stands on its own, and none calls another. round_abnt is the one that the
 * catalogue and order routines use for money amounts.
 */
#include "routines/arithmetic.hpp"

#include <cmath>
#include <cstdio>

namespace dero::demo {

// The magnitude is scaled by 10^decimals in long double and the sign is put back at the end, so
// half-away-from-zero is symmetric for negatives. Example 2.675 to 2 places: scaled is
// 267.4999..., whole 267, and dropped falls within the tolerance of 0.5, so the half case applies.
// With abnt, 267 is odd and becomes 268 (2.68). For 2.665 the whole part 266 is even and stays
// (2.66); without abnt it gives 2.67.
double round_abnt(double value, int decimals, bool abnt) {
    // NaN and infinities come back unchanged, because floor and fmod would give no usable digit
    // for them.
    if (!std::isfinite(value))
        return value;
    const double sign = value < 0 ? -1.0 : 1.0;
    // A negative decimals rounds to tens, hundreds and so on: with -1, 1234 scales to 123.4,
    // floors to 123 and returns 1230.
    const long double scale = std::pow(10.0L, decimals);
    const long double scaled = std::fabs(static_cast<long double>(value)) * scale;
    long double whole = std::floor(scaled);
    const long double dropped = scaled - whole;
    // Binary fractions of decimal values (2.675 is 2.67499999...) count as the
    // decimal they stand for.
    constexpr long double tolerance = 1e-9L;
    if (dropped > 0.5L + tolerance) {
        whole += 1;
    } else if (dropped >= 0.5L - tolerance) {
        // This is the half case. Without abnt it always goes up in magnitude, which is away from
        // zero. With abnt it goes up only when the kept last digit is odd.
        if (!abnt || std::fmod(whole, 2.0L) != 0)
            whole += 1;
    }
    return sign * static_cast<double>(whole / scale);
}

// Rounds to the nearest whole second first. Without seconds it then rounds to the nearest minute,
// and 30 seconds rounds up. Example 1.999 h: 7196.4 s becomes 7196, which prints "01:59:56".
// Without seconds, (7196+30)/60*60 = 7200 prints "02:00". The sign comes from the unrounded input,
// so a tiny negative value prints "-00:00:00".
std::string hours_to_clock(double hours, bool with_seconds) {
    const bool negative = hours < 0;
    long long total = std::llround(std::fabs(hours) * 3600.0);
    if (!with_seconds)
        total = (total + 30) / 60 * 60;
    const long long h = total / 3600;
    const long long m = (total % 3600) / 60;
    const long long s = total % 60;
    char buffer[48];
    if (with_seconds) {
        std::snprintf(buffer, sizeof buffer, "%s%02lld:%02lld:%02lld", negative ? "-" : "", h, m,
                      s);
    } else {
        std::snprintf(buffer, sizeof buffer, "%s%02lld:%02lld", negative ? "-" : "", h, m);
    }
    return buffer;
}

// Accepts only digits and colons. A colon counts only after at least one digit, and at most two
// are allowed. Examples: "1:30" gives 5400, while "12:", "::" and "1:2:3:4" give nullopt. Hours
// have no upper limit.
std::optional<std::int64_t> clock_to_seconds(std::string_view clock) {
    std::int64_t parts[3] = {0, 0, 0};
    int count = 0;
    bool digit_seen = false;
    for (char c : clock) {
        if (c >= '0' && c <= '9') {
            parts[count] = parts[count] * 10 + (c - '0');
            digit_seen = true;
        } else if (c == ':' && digit_seen && count < 2) {
            ++count;
            digit_seen = false;
        } else {
            return std::nullopt;
        }
    }
    // count < 1 rejects a bare number such as "90". Minutes and seconds above 59 are refused, and
    // a trailing colon leaves digit_seen false.
    if (!digit_seen || count < 1 || parts[1] > 59 || parts[2] > 59)
        return std::nullopt;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

// Each input byte becomes exactly two hex digits, so the output is twice as long as the text.
// Example: text byte 0x41 with key byte 0x01 gives 0x40, written "40".
std::string cript(std::string_view text, std::string_view key) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The empty check avoids taking i % 0 on an empty key.
        const auto k = key.empty() ? 0u : static_cast<unsigned char>(key[i % key.size()]);
        const auto b = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) ^ k);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Only ASCII letters, digits and the blank survive. A 0xC3 lead byte is mapped through the table,
// indexed by its continuation byte minus 0x80, and the mapped character is kept only if it is a
// letter.
std::string remove_special_characters(std::string_view text) {
    // Two-byte UTF-8 Latin-1 letters (U+00C0..U+00FF) and their base letters.
    static const char* base = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == ' ')
                out += c;
        } else if (c == 0xC3 && i + 1 < text.size()) {
            const auto n = static_cast<unsigned char>(text[i + 1]);
            if (n >= 0x80 && n <= 0xBF) {
                const char b = base[n - 0x80];
                if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
                    out += b;
            }
            // The second byte is consumed even when it is not a continuation byte, so it is never
            // read as a character of its own.
            ++i;
        } else {
            // Any other multi-byte character is dropped whole.
            while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return out;
}

// Time is kept in Julian days, and the remaining work is kept as a fraction of a day. Non-positive
// seconds or an empty daily window return start unchanged. Example with a window of 8 to 18 and 2
// hours from Friday 17:00: one hour fits, the walk jumps to Saturday 08:00, skips Saturday and
// Sunday, and ends Monday 09:00.
DateTime working_time_end(const DateTime& start, std::int64_t seconds, double day_start,
                          double day_end) {
    if (seconds <= 0 || day_end <= day_start)
        return start;
    double t = start.to_julian();
    double remaining = static_cast<double>(seconds) / 86400.0;
    // The guard caps the loop at 100000 day-steps. Each weekend day costs one step.
    for (int guard = 0; guard < 100000 && remaining > 1e-9; ++guard) {
        const double midnight = std::floor(t - 0.5) + 0.5;  // Julian days start at noon
        const int weekday =
            static_cast<int>(std::fmod(std::floor(t + 0.5) + 1.0, 7.0));  // 0 Sunday
        const double open = midnight + day_start / 24.0;
        const double close = midnight + day_end / 24.0;
        if (weekday == 0 || weekday == 6 || t >= close) {
            // Weekends and starts at or after closing jump to the next day's opening. That day is
            // then checked again on the next pass.
            t = midnight + 1.0 + day_start / 24.0;
            continue;
        }
        if (t < open)
            t = open;
        const double available = close - t;
        if (available >= remaining) {
            t += remaining;
            remaining = 0;
        } else {
            remaining -= available;
            t = midnight + 1.0 + day_start / 24.0;
        }
    }
    // Whole seconds: the sums above drift by fractions of a millisecond.
    t = std::round((t - 0.5) * 86400.0) / 86400.0 + 0.5;
    DateTime end = DateTime::from_julian(t);
    // The rounded t can still carry a sub-second fraction through from_julian, so the milliseconds
    // are cleared explicitly.
    end.millisecond = 0;
    return end;
}

}  // namespace dero::demo
