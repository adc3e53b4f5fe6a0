// Numbers: Oracle's implicit conversions, TO_NUMBER, TO_CHAR of numbers and
// the arithmetic built-ins.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/session_number.hpp"
#include "db/sqlite/functions_internal.hpp"

namespace dero::db::sqlite::fn {

namespace {

// The 15 significant decimal digits of |v| and the power of ten of the first.
struct Decimal {
    std::string digits;  // exactly 15 digits, first non-zero (or all zero for 0)
    int exponent = 0;    // value = 0.d1d2... * 10^(exponent + 1)
};

// Reads the digits of |v| from a "%.14e" rendering, which has one digit before the point and
// fourteen after, and takes the exponent after the 'e'. For 123.456 the text is
// 1.23456000000000e+02, giving digits 123456000000000 and exponent 2. The sign is dropped and
// callers add it back.
Decimal decimal_of(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    Decimal d;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits += *p;
    if (*p == 'e')
        d.exponent = std::atoi(p + 1);
    return d;
}

// exponent_of_last is the power of ten of the last digit, so digits 12346 with -2 become the text
// 12346e-2, which strtod reads as 123.46. An empty digit string, left when everything was cut off,
// stands for 0.
double from_digits(const std::string& digits, int exponent_of_last, bool negative) {
    std::string s = (negative ? "-" : "") + (digits.empty() ? std::string("0") : digits) + "e" +
                    std::to_string(exponent_of_last);
    return std::strtod(s.c_str(), nullptr);
}

// keep is the number of significant digits to retain. For 123.456 with 2 places it is 2 + 1 + 2 =
// 5, so kept is 12345. The next digit, 6, rounds that to 12346. The last kept digit stands for
// 10^-2, which gives 123.46.
double round_or_trunc(double v, int places, bool round) {
    if (!std::isfinite(v) || v == 0)
        return v;
    // Beyond 30 places the value comes back as is, so 1e-40 with 31 places stays 1e-40 instead of
    // reaching the keep < 0 branch, which would give 0.
    if (places > 30)
        return v;
    Decimal d = decimal_of(v);
    const long keep = static_cast<long>(d.exponent) + 1 + places;
    // With 15 or more digits to keep, each digit the rendering holds is already kept, so there is
    // nothing to cut. This covers every |v| >= 1 with 14 places.
    if (keep >= 15)
        return v;
    // The whole value lies below the last kept place, so the result is 0 whether rounding or
    // cutting. For example, 0.0004 with 2 places has keep = -4 + 1 + 2 = -1.
    if (keep < 0)
        return 0.0;
    std::string kept = d.digits.substr(0, static_cast<std::size_t>(keep));
    int exponent_of_last = d.exponent - static_cast<int>(keep) + 1;
    // Only the one digit after the cut is looked at, and since keep < 15 it always exists. When
    // keep is 0 that digit decides alone: 0.006 to 2 places has an empty kept, the 6 turns it into
    // 1, and exponent_of_last -2 gives 0.01.
    if (round && d.digits[static_cast<std::size_t>(keep)] >= '5') {
        // Add one unit in the last kept place, carrying to the left.
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') {
            kept[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        // A carry out of the first digit adds a digit in front with no change to exponent_of_last,
        // which counts from the right. So 9.996 to 2 places turns 999 into 000 and then 1000, and
        // 1000e-2 is 10.
        if (i < 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[static_cast<std::size_t>(i)];
        }
    }
    const double out = from_digits(kept, exponent_of_last, v < 0);
    // A cut negative value can come back from strtod as -0.0, as -0.4 truncated to 0 places does;
    // it is returned as +0.0.
    return out == 0 ? 0.0 : out;
}

}  // namespace

double round_decimal(double v, int places) {
    return round_or_trunc(v, places, true);
}
double trunc_decimal(double v, int places) {
    return round_or_trunc(v, places, false);
}

// Oracle's implicit conversion of a text to a number, as the sessions of
// this server have it.
std::optional<double> parse_number(std::string_view text) {
    return session_number(text);
}

// Writes whole numbers below 10^15 with each digit. Other finite values get at most 15 significant
// digits with trailing zeros dropped, so 0.1 + 0.2, held as 0.30000000000000004, comes out as ,3.
std::string number_to_text(double v) {
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "~" : "-~";
    if (v == 0)
        return "0";
    // A whole value below 10^15 has at most 15 digits, so "%.0f" loses nothing that the 15-digit
    // path below would keep.
    if (std::trunc(v) == v && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    Decimal d = decimal_of(v);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    std::string out = v < 0 ? "-" : "";
    const int point = d.exponent + 1;  // digits before the decimal separator
    if (point <= 0) {
        // Oracle writes no zero before the separator: ,5 and -,05.
        out += kDecimal;
        out.append(static_cast<std::size_t>(-point), '0');
        out += d.digits;
    } else if (static_cast<std::size_t>(point) >= d.digits.size()) {
        out += d.digits;
        out.append(static_cast<std::size_t>(point) - d.digits.size(), '0');
    } else {
        // The separator falls inside the digits: 123.25 has digits 12325 and point 3, giving
        // 123,25.
        out += d.digits.substr(0, static_cast<std::size_t>(point));
        out += kDecimal;
        out += d.digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

namespace {

// A number format model as read by parse_mask, used both to write numbers and to read them.
// integer keeps group markers in place, so the writer can put groups where the model has them.
struct NumberMask {
    bool fill_mode = false;  // FM
    std::string integer;     // '9', '0', 'G' (group) for the integer part
    int fraction_digits = 0;
    std::string fraction;  // '9' / '0' per fraction position
    bool has_decimal = false;
    bool dollar = false;
    bool currency = false;       // L
    bool leading_sign = false;   // S at the start
    bool trailing_sign = false;  // S at the end
    bool minus_suffix = false;   // MI
    // Sizes the run of '#' written when the integer part does not fit.
    std::size_t width = 0;       // characters of the mask, FM excluded
};

// Reads the model left to right, ignoring case. ',' and '.' are taken as G and D, so 9,999.99 and
// 9G999D99 parse alike. FM may stand anywhere and adds no width, and B is accepted with no effect
// beyond its width. Any other character, a second decimal, or a group after the decimal raises
// ORA-01481.
NumberMask parse_mask(std::string_view mask) {
    NumberMask m;
    std::size_t i = 0;
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    bool after_decimal = false;
    while (i < mask.size()) {
        const char c = upper(mask[i]);
        const char next = i + 1 < mask.size() ? upper(mask[i + 1]) : '\0';
        if (c == 'F' && next == 'M') {
            m.fill_mode = true;
            i += 2;
            continue;
        }
        if (c == 'M' && next == 'I') {
            if (i + 2 != mask.size())
                throw OraError("ORA-01481: invalid number format model");
            m.minus_suffix = true;
            m.width += 2;
            i += 2;
            continue;
        }
        ++m.width;
        if (c == '9' || c == '0') {
            if (after_decimal) {
                m.fraction += c;
                ++m.fraction_digits;
            } else {
                m.integer += c;
            }
        } else if (c == 'G' || c == ',') {
            if (after_decimal)
                throw OraError("ORA-01481: invalid number format model");
            m.integer += 'G';
        } else if (c == 'D' || c == '.') {
            if (after_decimal)
                throw OraError("ORA-01481: invalid number format model");
            after_decimal = true;
            m.has_decimal = true;
        } else if (c == '$') {
            m.dollar = true;
        } else if (c == 'L') {
            m.currency = true;
            m.width += 1;  // "R$"
        } else if (c == 'S') {
            // S must open the model or end it. The fill_mode && i == 2 case lets FMS9 still take S
            // as a leading sign.
            if (i == 0 || (m.fill_mode && i == 2)) {
                m.leading_sign = true;
            } else if (i + 1 == mask.size()) {
                m.trailing_sign = true;
            } else {
                throw OraError("ORA-01481: invalid number format model");
            }
        } else if (c == 'B') {
        } else {
            throw OraError("ORA-01481: invalid number format model");
        }
        ++i;
    }
    return m;
}

}  // namespace

// Rounds to the model's fraction places and takes the digits from "%.*f". It lays the integer
// digits right-aligned into the model's digit positions, then writes the fraction, then places the
// sign and currency. Under FM9G999D00, 1234.5 becomes the digits 1234 and 50, and the result is
// 1.234,50.
std::string format_number_mask(double v, std::string_view mask_text) {
    const NumberMask m = parse_mask(mask_text);
    const double rounded = round_decimal(v, m.fraction_digits);
    const bool negative = rounded < 0;
    const double magnitude = std::fabs(rounded);

    // Digits of the integer part and of the fraction.
    std::string int_digits;
    std::string frac_digits;
    {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", m.fraction_digits, magnitude);
        std::string s = buf;
        const auto dot = s.find('.');
        int_digits = s.substr(0, dot);
        if (dot != std::string::npos)
            frac_digits = s.substr(dot + 1);
        if (int_digits == "0")
            int_digits.clear();
    }
    std::size_t positions = 0;
    for (char c : m.integer)
        if (c != 'G')
            ++positions;
    // Too many integer digits fill the result with '#': 1234 under 999 gives width + 1 = 4 of
    // them.
    if (int_digits.size() > positions)
        return std::string(m.width + 1, '#');

    // first_zero is the digit position of the first 0 in the integer part. From there on every
    // position shows a digit, so 0999 writes 5 as 0005.
    const std::size_t first_zero = [&] {
        std::size_t k = 0;
        for (char c : m.integer) {
            if (c == '0')
                return k;
            if (c != 'G')
                ++k;
        }
        return positions;
    }();
    // Zero with no forced digit shows one 0 unless a fraction is shown.
    std::size_t shown_from = positions - int_digits.size();
    // Under 999, zero shows as two blanks and 0. Under 9D99, 0.5 shows no integer digit, and the
    // body is one blank then ,50.
    if (int_digits.empty() && first_zero == positions && positions > 0 && frac_digits.empty())
        shown_from = positions - 1;
    shown_from = std::min(shown_from, first_zero);

    std::string body;
    bool started = false;
    std::size_t k = 0;
    // pad counts the positions before the value's first digit; those that are shown write 0.
    const std::size_t pad = positions - int_digits.size();
    for (char c : m.integer) {
        if (c == 'G') {
            // A group character shows only after a digit has been written. Before that it is a
            // blank, or nothing under FM, so under 9G999 the body for 5 is four blanks then 5.
            body += started ? std::string(1, kGroup) : std::string(m.fill_mode ? "" : " ");
            continue;
        }
        if (k >= shown_from) {
            body += k >= pad ? int_digits[k - pad] : '0';
            started = true;
        } else if (!m.fill_mode) {
            body += ' ';
        }
        ++k;
    }
    if (m.has_decimal) {
        std::string frac;
        for (std::size_t i = 0; i < m.fraction.size(); ++i)
            frac += i < frac_digits.size() ? frac_digits[i] : '0';
        // FM strips trailing fraction zeros only while they stand in 9 positions. FM9D999 writes
        // 1.5 as 1,5, while FM9D909 stops at the 0 and writes 1,50.
        if (m.fill_mode) {
            // FM drops trailing zeros that stand in 9 positions.
            std::size_t end = frac.size();
            while (end > 0 && m.fraction[end - 1] == '9' && frac[end - 1] == '0')
                --end;
            frac.resize(end);
        }
        body += kDecimal;
        body += frac;
    }
    // Put the sign right before the first shown character.
    const std::size_t lead = body.find_first_not_of(' ');
    std::string prefix = body.substr(0, lead == std::string::npos ? body.size() : lead);
    std::string rest = lead == std::string::npos ? std::string() : body.substr(lead);
    std::string sign;
    // S always writes + or -. Without S or MI, a positive value gets a blank where the sign goes,
    // or nothing under FM.
    if (m.leading_sign || m.trailing_sign) {
        sign = negative ? "-" : "+";
    } else if (!m.minus_suffix) {
        sign = negative ? "-" : (m.fill_mode ? "" : " ");
    }
    // L writes R$, which is why parse_mask counts L as two characters wide.
    std::string money = m.currency ? "R$" : m.dollar ? "$" : "";
    std::string out = prefix;
    if (!m.trailing_sign)
        out += sign;
    out += money + rest;
    if (m.trailing_sign)
        out += sign;
    if (m.minus_suffix)
        out += negative ? "-" : (m.fill_mode ? "" : " ");
    return out;
}

// TO_NUMBER with a format model: the text must fit the model. G and D stand
// for the session's group point and decimal comma, ',' and '.' in the model
// for themselves; the text may not hold more digits on either side of the
// decimal character than the model has places for.
double parse_number_mask(std::string_view text, std::string_view mask_text) {
    const NumberMask m = parse_mask(mask_text);
    // Any D or G anywhere in the model switches both characters to the session's, even when the
    // model also holds ',' or '.'. So 1.234,5 under 9G999D9 reads as 1234.5.
    bool session_chars = false;
    for (char c : mask_text)
        if (c == 'D' || c == 'd' || c == 'G' || c == 'g')
            session_chars = true;
    const char decimal = session_chars ? kDecimal : '.';
    const char group = session_chars ? kGroup : ',';
    std::size_t places = 0;
    bool has_group = false;
    for (char c : m.integer) {
        if (c == 'G')
            has_group = true;
        else
            ++places;
    }

    // Blanks at both ends are ignored, so padded text such as "   5" reads as 5.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = false;
    // An empty text where a sign is required fails as an invalid number. A text without a sign
    // character returns false, which the S branches turn into the same error, so under S9 the text
    // 5 fails while +5 passes.
    auto take_sign = [&](bool at_end) {
        if (text.empty())
            invalid_number();
        const char c = at_end ? text.back() : text.front();
        if (c != '+' && c != '-')
            return false;
        negative = c == '-';
        if (at_end)
            text.remove_suffix(1);
        else
            text.remove_prefix(1);
        return true;
    };
    if (m.leading_sign) {
        if (!take_sign(false))
            invalid_number();
    } else if (m.trailing_sign) {
        if (!take_sign(true))
            invalid_number();
    } else if (m.minus_suffix) {
        if (!text.empty() && text.back() == '-') {
            negative = true;
            text.remove_suffix(1);
        }
    } else if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // The currency sign is optional in the text, even when the model has L or $.
    if (m.currency && text.substr(0, 2) == "R$")
        text.remove_prefix(2);
    else if (m.dollar && text.substr(0, 1) == "$")
        text.remove_prefix(1);

    std::string digits;
    std::size_t int_digits = 0;
    std::size_t frac_digits = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            ++int_digits;
        } else if (c == group && has_group && int_digits > 0 && i + 1 < text.size() &&
                   text[i + 1] >= '0' && text[i + 1] <= '9') {
            // A group character is skipped only when the model has a group, a digit came before it
            // and a digit follows. Its position is not checked against the model, so 12.34 fits
            // 9G999 and reads as 1234.
            continue;
        } else {
            break;
        }
    }
    // A decimal character is taken only if the model has one; otherwise the scan stops there and
    // the leftover text fails below.
    if (i < text.size() && text[i] == decimal && m.has_decimal) {
        digits += '.';
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            digits += text[i];
            ++frac_digits;
        }
    }
    // The whole text must be used and at least one digit read. Leading zeros count, so 007 does
    // not fit 99. Under 9D99, 1,234 fails because it has three fraction digits.
    if (i != text.size() || int_digits + frac_digits == 0 || int_digits > places ||
        frac_digits > static_cast<std::size_t>(m.fraction_digits))
        invalid_number();
    // digits was rebuilt with '.' as its separator for strtod, as in 1234.5.
    const double v = std::strtod(digits.c_str(), nullptr);
    return negative ? -v : v;
}

namespace {

// Tells a number model from a date model. Each character must be one a number model can hold (FM,
// MI and S letter by letter, plus blanks), and at least one 9 or 0 must appear. DD/MM/RRRR fails
// on '/', and DD has no digit, so both are taken as dates.
bool looks_like_number_mask(std::string_view mask) {
    bool digit = false;
    for (char c : mask) {
        const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        if (u == '9' || u == '0') {
            digit = true;
        } else if (std::string_view("FM,.GD$LSIB ").find(u) == std::string_view::npos) {
            return false;
        }
    }
    return digit;
}

// A value already stored as a number comes back unchanged, whatever model is given. A NULL or ''
// model falls back to the implicit conversion, and a text that conversion cannot read raises
// invalid_number.
void to_number(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    if (c.is_numeric(0)) {
        c.result_value(0);
        return;
    }
    if (c.count() >= 2 && !c.null(1)) {
        c.result_number(parse_number_mask(c.text(0), c.text(1)));
        return;
    }
    auto v = parse_number(c.text(0));
    if (!v)
        invalid_number();
    c.result_number(*v);
}

// Without a model, the first argument takes the implicit conversion to text. A model made of
// number characters formats the argument as a number; any other model formats it as a date.
void to_char(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    if (c.count() < 2 || c.null(1)) {
        c.result_text(c.text(0));
        return;
    }
    const std::string mask = c.text(1);
    if (looks_like_number_mask(mask)) {
        c.result_text(format_number_mask(c.number(0), mask));
    } else {
        c.result_text(format_date(c.julian(0), mask));
    }
}

// The second argument, or 0 when absent, is clamped to [-400, 400]. Every finite double has its
// decimal exponent inside that range, so -400 still cuts any value to 0 and 400 leaves it whole,
// and the int cast cannot overflow.
int places(Call& c) {
    if (c.count() < 2)
        return 0;
    const std::int64_t p = c.integer(1);
    return static_cast<int>(std::clamp<std::int64_t>(p, -400, 400));
}

template <bool Round>
void round_number(Call& c) {
    if (c.any_null()) {
        c.result_null();
        return;
    }
    const int p = places(c);
    // A stored integer has nothing after the point, so with p >= 0 it comes back as is. Negative
    // places go through round_decimal: ROUND(1250, -2) keeps 12, rounds it to 13 on the 5, and
    // gives 1300.
    if (c.storage(0) == SQLITE_INTEGER && p >= 0) {
        c.result_value(0);
        return;
    }
    const double v = c.number(0);
    c.result_number(Round ? round_decimal(v, p) : trunc_decimal(v, p));
}

void mod(Call& c) {
    if (c.any_null()) {
        c.result_null();
        return;
    }
    if (c.storage(0) == SQLITE_INTEGER && c.storage(1) == SQLITE_INTEGER) {
        const std::int64_t m = c.integer(0);
        const std::int64_t n = c.integer(1);
        // MOD(m, 0) is m. With -1 the remainder is always 0, and answering directly keeps
        // INT64_MIN % -1, which overflows, from being evaluated. C++'s % takes the sign of m, so
        // MOD(-7, 3) is -1.
        if (n == 0) {
            c.result_integer(m);
        } else if (n == -1) {
            c.result_integer(0);
        } else {
            c.result_integer(m % n);
        }
        return;
    }
    const double m = c.number(0);
    const double n = c.number(1);
    if (n == 0) {
        c.result_number(m);
        return;
    }
    // The remainder m - n * trunc(m / n) is rounded to 12 places to drop binary noise: MOD(1.1,
    // 0.2) computes 0.10000000000000009 and returns 0.1.
    c.result_number(round_decimal(m - n * std::trunc(m / n), 12));
}

void div(Call& c) {
    if (c.any_null()) {
        c.result_null();
        return;
    }
    if (c.storage(0) == SQLITE_INTEGER && c.storage(1) == SQLITE_INTEGER) {
        const std::int64_t a = c.integer(0);
        const std::int64_t b = c.integer(1);
        if (b == 0)
            throw OraError("ORA-01476: divisor is equal to zero");
        // Integer division stays integral only when it is exact. 7 / 2 takes the double path and
        // gives 3.5, and so does INT64_MIN / -1, whose quotient does not fit in int64.
        if (!(a == INT64_MIN && b == -1) && a % b == 0) {
            c.result_integer(a / b);
            return;
        }
    }
    const double b = c.number(1);
    if (b == 0)
        throw OraError("ORA-01476: divisor is equal to zero");
    c.result_number(c.number(0) / b);
}

void abs_(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    // INT64_MIN has no int64 absolute value, so it goes through the double path.
    if (c.storage(0) == SQLITE_INTEGER && c.integer(0) != INT64_MIN) {
        c.result_integer(std::llabs(c.integer(0)));
        return;
    }
    c.result_number(std::fabs(c.number(0)));
}

void sign(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    // The result is always an integer; NaN fails both comparisons and gives 0.
    const double v = c.number(0);
    c.result_integer(v > 0 ? 1 : v < 0 ? -1 : 0);
}

void ceil_(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    // Rounding to 14 places changes only values below 1, whose 15 significant digits reach past
    // the 14th place; CEIL(1e-15) thus gives 0, not 1. From 1 up, round_decimal returns the value
    // as is.
    c.result_number(std::ceil(round_decimal(c.number(0), 14)));
}

void floor_(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    // As in ceil_, only values below 1 are changed by the rounding, so FLOOR(-1e-15) gives 0
    // rather than -1.
    c.result_number(std::floor(round_decimal(c.number(0), 14)));
}

void power(Call& c) {
    if (c.any_null()) {
        c.result_null();
        return;
    }
    const double b = c.number(0);
    const double e = c.number(1);
    // A negative base needs a whole exponent: POWER(-8, 1/3) raises ORA-01428, while POWER(-2, 3)
    // gives -8.
    if (b < 0 && std::trunc(e) != e)
        throw OraError("ORA-01428: argument is out of range");
    c.result_number(std::pow(b, e));
}

void sqrt_(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    const double v = c.number(0);
    // The message quotes the argument in the implicit text form, for example '-,5' for -0.5.
    if (v < 0)
        throw OraError("ORA-01428: argument '" + number_to_text(v) + "' is out of range");
    c.result_number(std::sqrt(v));
}

}  // namespace

// None of these pass a deterministic flag, so all are registered with add's default of true.
void register_number_functions(sqlite3* db, FunctionContext& context) {
    add<to_number>(db, context, "ora_to_number", 1, 3);
    add<to_char>(db, context, "ora_to_char", 1, 3);
    add<round_number<true>>(db, context, "ora_round", 1, 2);
    add<round_number<false>>(db, context, "ora_trunc", 1, 2);
    add<mod>(db, context, "ora_mod", 2, 2);
    add<div>(db, context, "ora_div", 2, 2);
    add<abs_>(db, context, "ora_abs", 1, 1);
    add<sign>(db, context, "ora_sign", 1, 1);
    add<ceil_>(db, context, "ora_ceil", 1, 1);
    add<floor_>(db, context, "ora_floor", 1, 1);
    add<power>(db, context, "ora_power", 2, 2);
    add<sqrt_>(db, context, "ora_sqrt", 1, 1);
}

}  // namespace dero::db::sqlite::fn
