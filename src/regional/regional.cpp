/*
 * Formats and reads numbers, money, currency and dates by one process-wide Settings.
 * settings_storage holds a static copy and set_current overwrites it; every format and parse call
 * reads current() when it runs, so a change affects later calls only. Numbers go through
 * to_decimal, which takes the significant digits printf gives and lays them out with the
 * configured separators. Dates go through format_pattern with the configured patterns. Client
 * dates are read in day/month/year order.
 */
#include "regional/regional.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "regional/decimal_text.hpp"

namespace dero::regional {

namespace {

Settings& settings_storage() {
    static Settings settings;
    return settings;
}

// A finite, non-zero double as decimal digits: value = 0.<digits> x 10^exponent,
// with at most `precision` significant digits, correctly rounded, no trailing zeros.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

Decimal to_decimal(double value, int precision) {
    std::array<char, 64> buffer{};
    // "%.*e" with precision - 1 gives precision significant digits. For 1234.5 and 15 it prints
    // 1.23450000000000e+03, giving digits 12345 and exponent 4. Every non-digit, including the
    // locale's decimal point, is skipped.
    std::snprintf(buffer.data(), buffer.size(), "%.*e", precision - 1, value);
    Decimal d;
    const char* p = buffer.data();
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p != 'e' && *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    }
    const int e = *p == 'e' ? std::atoi(p + 1) : 0;
    d.exponent = e + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Called only for non-finite values, so anything that is not NaN is an infinity.
std::string special_value(double value) {
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::string two_digits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

std::string padded(int v, std::size_t width) {
    std::string s = std::to_string(v);
    if (s.size() < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

constexpr std::array<const char*, 12> kShortMonths = {"jan", "fev", "mar", "abr", "mai", "jun",
                                                      "jul", "ago", "set", "out", "nov", "dez"};
constexpr std::array<const char*, 12> kLongMonths = {
    "janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
    "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
constexpr std::array<const char*, 7> kShortDays = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
constexpr std::array<const char*, 7> kLongDays = {"domingo",      "segunda-feira", "terça-feira",
                                                  "quarta-feira", "quinta-feira",  "sexta-feira",
                                                  "sábado"};

// For 1970-01-01, to_julian is 2440587.5, the day number is 2440588, and (2440588 + 1) % 7 = 4, a
// Thursday.
int day_of_week(const DateTime& value) {  // 0 = Sunday
    const auto jdn = static_cast<long long>(
        std::floor(DateTime::date(value.year, value.month, value.day).to_julian() + 0.5));
    return static_cast<int>((jdn + 1) % 7);
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Renders a date/time pattern in the Delphi style: d dd ddd dddd, m mm mmm mmmm
// (minutes when they follow an hour), yy yyyy, h hh, n nn, s ss, z zzz, and
// quoted literals; anything else is copied as it stands.
std::string format_pattern(std::string_view pattern, const DateTime& v) {
    std::string out;
    bool after_hour = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // An unclosed quote copies the rest of the pattern as a literal.
        if (c == '\'' || c == '"') {
            const std::size_t end = pattern.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
            out.append(pattern.substr(i + 1, stop - i - 1));
            i = stop == pattern.size() ? stop : stop + 1;
            continue;
        }
        const char l = lower(c);
        std::size_t n = 1;
        // A run of the same letter in either case is one token, so "DD" and "dd" both give a
        // two-digit day.
        while (i + n < pattern.size() && lower(pattern[i + n]) == l)
            ++n;
        switch (l) {
            case 'd':
                if (n == 1)
                    out += std::to_string(v.day);
                else if (n == 2)
                    out += two_digits(v.day);
                else if (n == 3)
                    out += kShortDays[day_of_week(v)];
                else
                    out += kLongDays[day_of_week(v)];
                break;
            case 'm':
                // m and mm give minutes only when an h run came before with no other letter
                // between. "h:mm" at 9:05 gives 9:05, while "dd/mm" gives the month; mmm and mmmm
                // always give month names.
                if (after_hour && n <= 2) {
                    out += n == 1 ? std::to_string(v.minute) : two_digits(v.minute);
                } else if (n == 1) {
                    out += std::to_string(v.month);
                } else if (n == 2) {
                    out += two_digits(v.month);
                } else if (n == 3) {
                    out += kShortMonths[v.month - 1];
                } else {
                    out += kLongMonths[v.month - 1];
                }
                after_hour = false;
                break;
            case 'y':
                // Three or more y give four digits: year 5 gives 0005, while yy gives 05.
                out += n <= 2 ? two_digits(v.year % 100) : padded(v.year, 4);
                break;
            case 'h':
                out += n == 1 ? std::to_string(v.hour) : two_digits(v.hour);
                break;
            case 'n':
                out += n == 1 ? std::to_string(v.minute) : two_digits(v.minute);
                break;
            case 's':
                out += n == 1 ? std::to_string(v.second) : two_digits(v.second);
                break;
            case 'z':
                // z and zz give the milliseconds unpadded and zzz pads to three, so 7 gives 7 or
                // 007.
                out += n < 3 ? std::to_string(v.millisecond) : padded(v.millisecond, 3);
                break;
            default:
                out.append(pattern.substr(i, n));
                break;
        }
        // Separators such as ':' leave after_hour as it is; any other letter clears it.
        if (l == 'h')
            after_hour = true;
        else if (l != 'm' && std::isalpha(static_cast<unsigned char>(l)))
            after_hour = false;
        i += n;
    }
    return out;
}

bool is_space(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads 1 to max_digits decimal digits at pos.
bool read_int(std::string_view s, std::size_t& pos, std::size_t min_digits, std::size_t max_digits,
              int& out) {
    // Fails and leaves pos unchanged when fewer than min_digits digits are present. The year uses
    // 4 and 4, so a fifth digit is left over and rejects the text.
    std::size_t n = 0;
    int v = 0;
    while (pos + n < s.size() && n < max_digits && s[pos + n] >= '0' && s[pos + n] <= '9') {
        v = v * 10 + (s[pos + n] - '0');
        ++n;
    }
    if (n < min_digits)
        return false;
    pos += n;
    out = v;
    return true;
}

}  // namespace

const Settings& current() {
    return settings_storage();
}

void set_current(const Settings& settings) {
    settings_storage() = settings;
}

std::string format_number(double value) {
    if (!std::isfinite(value))
        return special_value(value);
    if (value == 0.0)
        return "0";
    const char sep = current().decimal_separator;
    const Decimal d = to_decimal(value, 15);
    std::string out = d.negative ? "-" : "";
    const int len = static_cast<int>(d.digits.size());
    // Values of 1E15 and above, or below 0.0001, are written as one digit, the rest after the
    // separator, and E with the power: 1e20 gives 1E20, 0.00001 gives 1E-5.
    if (d.exponent > 15 || d.exponent < -3) {
        out += d.digits[0];
        if (len > 1) {
            out += sep;
            out.append(d.digits, 1);
        }
        out += 'E';
        out += std::to_string(d.exponent - 1);
        return out;
    }
    // Values below 1 get leading zeros: 0.0001 (exponent -3) gives 0,0001 with ',' as separator.
    if (d.exponent <= 0) {
        out += '0';
        out += sep;
        out.append(static_cast<std::size_t>(-d.exponent), '0');
        out += d.digits;
        return out;
    }
    // Integers with trailing zeros are padded: 1200 has digits 12 and exponent 4.
    if (len <= d.exponent) {
        out += d.digits;
        out.append(static_cast<std::size_t>(d.exponent - len), '0');
        return out;
    }
    out.append(d.digits, 0, static_cast<std::size_t>(d.exponent));
    out += sep;
    out.append(d.digits, static_cast<std::size_t>(d.exponent));
    return out;
}

std::string format_money(double value) {
    if (!std::isfinite(value))
        return special_value(value);
    const Settings& s = current();
    std::string integer = "0";
    std::string fraction = "00";
    bool negative = false;
    if (value != 0.0) {
        // Round the 15-digit decimal form half away from zero at the second decimal,
        // as the original's format routine does.
        Decimal d = to_decimal(value, 15);
        // keep counts the digits up to the second decimal, and the digit after them decides the
        // rounding. For 2.675 the digits are 2675 with exponent 1 and keep 3, so 267 rounds up to
        // 268.
        const int keep = d.exponent + 2;
        std::string digits = keep > 0 ? d.digits.substr(0, static_cast<std::size_t>(keep)) : "";
        const bool round_up = keep >= 0 && static_cast<std::size_t>(keep) < d.digits.size() &&
                              d.digits[static_cast<std::size_t>(keep)] >= '5';
        int exponent = d.exponent;
        if (round_up) {
            int i = static_cast<int>(digits.size()) - 1;
            // A carry through nines adds a digit: for 9.995, 999 becomes 1000 with exponent 2,
            // printed later as 10 and 00.
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            } else {
                ++digits[static_cast<std::size_t>(i)];
            }
        }
        // digits now holds the value 0.<digits> x 10^exponent, at most 2 decimals.
        std::string fixed;  // all digits with exactly two decimals, scaled by 100
        // Worked case: 0.005 has keep 0 and rounds up to digits 1 with exponent -1. scaled is 1,
        // fixed is 1, and the padding below makes 001, giving 0 and 01. A scaled of zero or less
        // leaves 0.00.
        const int scaled = exponent + 2;
        if (scaled > 0) {
            fixed = digits;
            if (static_cast<int>(fixed.size()) < scaled)
                fixed.append(static_cast<std::size_t>(scaled) - fixed.size(), '0');
        }
        if (fixed.find_first_not_of('0') != std::string::npos) {
            if (fixed.size() < 3)
                fixed.insert(0, 3 - fixed.size(), '0');
            integer = fixed.substr(0, fixed.size() - 2);
            fraction = fixed.substr(fixed.size() - 2);
            const auto first = integer.find_first_not_of('0');
            integer = first == std::string::npos ? "0" : integer.substr(first);
            // The sign is set only when a non-zero amount remains, so -0.004 prints as 0,00 with
            // no minus.
            negative = d.negative;
        }
    }
    std::string out = negative ? "-" : "";
    for (std::size_t i = 0; i < integer.size(); ++i) {
        // A separator goes before each digit that starts a group of three from the right: 1234567
        // gives 1.234.567 with '.' as separator.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out += s.thousand_separator;
        out += integer[i];
    }
    out += s.decimal_separator;
    out += fraction;
    return out;
}

std::string format_currency(double value) {
    const Settings& s = current();
    std::string amount = format_money(value);
    // The sign is read back from format_money's text and placed by negative_currency_format. For
    // positive amounts, any currency_format other than 0, 1 and 3 puts the symbol first with a
    // space.
    if (amount.empty() || amount[0] != '-') {
        switch (s.currency_format) {
            case 0:
                return s.currency_symbol + amount;
            case 1:
                return amount + s.currency_symbol;
            case 3:
                return amount + " " + s.currency_symbol;
            default:
                return s.currency_symbol + " " + amount;
        }
    }
    amount.erase(0, 1);
    const std::string& c = s.currency_symbol;
    switch (s.negative_currency_format) {
        case 0:
            return "(" + c + amount + ")";
        case 1:
            return "-" + c + amount;
        case 2:
            return c + "-" + amount;
        case 3:
            return c + amount + "-";
        case 4:
            return "(" + amount + c + ")";
        case 5:
            return "-" + amount + c;
        case 6:
            return amount + "-" + c;
        case 7:
            return amount + c + "-";
        case 8:
            return "-" + amount + " " + c;
        case 10:
            return amount + " " + c + "-";
        case 11:
            return c + " " + amount + "-";
        case 12:
            return c + " -" + amount;
        case 13:
            return amount + "- " + c;
        case 14:
            return "(" + c + " " + amount + ")";
        case 15:
            return "(" + amount + " " + c + ")";
        // Code 9 and any unlisted value give minus, symbol, space and amount.
        default:
            return "-" + c + " " + amount;
    }
}

std::string format_date(const DateTime& value) {
    return format_pattern(current().short_date_format, value);
}

std::string format_time(const DateTime& value) {
    return format_pattern(current().long_time_format, value);
}

std::string format_date_time(const DateTime& value) {
    // A value at exactly midnight prints as the date alone.
    if (value.is_midnight())
        return format_date(value);
    return format_date(value) + " " + format_time(value);
}

std::optional<DateTime> parse_client_date_time(std::string_view text) {
    const std::string_view s = trim(text);
    DateTime v;
    std::size_t pos = 0;
    auto expect = [&](char c) {
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    // Day and month take one or two digits and the year exactly four, in day/month/year order.
    if (!read_int(s, pos, 1, 2, v.day) || !expect('/') || !read_int(s, pos, 1, 2, v.month) ||
        !expect('/') || !read_int(s, pos, 4, 4, v.year)) {
        return std::nullopt;
    }
    // After the date, spaces or tabs must come before the hour. Minutes and seconds are optional,
    // but a ':' must be followed by digits.
    if (pos < s.size()) {
        if (!is_space(s[pos]))
            return std::nullopt;
        while (pos < s.size() && is_space(s[pos]))
            ++pos;
        if (!read_int(s, pos, 1, 2, v.hour))
            return std::nullopt;
        if (expect(':')) {
            if (!read_int(s, pos, 1, 2, v.minute))
                return std::nullopt;
            if (expect(':') && !read_int(s, pos, 1, 2, v.second))
                return std::nullopt;
        }
        if (pos != s.size())
            return std::nullopt;
    }
    // Range and calendar checks come last, so a 31st of February or hour 25 is read and then
    // rejected.
    if (!v.valid())
        return std::nullopt;
    return v;
}

// Uses the separator that is current at the moment of the call.
std::optional<double> parse_number(std::string_view text) {
    return parse_number(text, current().decimal_separator);
}

std::optional<double> parse_number(std::string_view text, char sep) {
    const std::string_view s = trim(text);
    std::string plain;  // the same number in the C locale's notation
    std::size_t i = 0;
    // A '+' is dropped because std::from_chars does not accept a leading plus sign.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            plain += '-';
        ++i;
    }
    std::size_t mantissa_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        plain += s[i++];
        ++mantissa_digits;
    }
    // Only the given separator acts as a decimal point. Group separators make the text fail, so
    // "1.234,5" read with ',' is rejected at the '.'.
    if (i < s.size() && s[i] == sep) {
        plain += '.';
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            plain += s[i++];
            ++mantissa_digits;
        }
    }
    // A text with no digit before any exponent, such as "", "-" or ",", is rejected.
    if (mantissa_digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            plain += s[i++];
        std::size_t exponent_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            plain += s[i++];
            ++exponent_digits;
        }
        if (exponent_digits == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    // "5," has become "5." by now and is cut to "5".
    if (plain.back() == '.')
        plain.pop_back();
    if (!plain.empty() && plain[0] == '-' && plain.size() > 1 && plain[1] == '.')
        plain.insert(1, "0");
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // Values out of range, such as 1e999, make from_chars report an error and are rejected.
    if (result.ec != std::errc{} || result.ptr != plain.data() + plain.size())
        return std::nullopt;
    return value;
}

}  // namespace dero::regional
