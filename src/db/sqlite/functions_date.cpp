// Dates: stored as Julian-day REAL values. TO_CHAR and TO_DATE with Oracle's
// format elements (names in the session's language, Brazilian Portuguese),
// TRUNC and ROUND of dates and the month arithmetic.

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "db/sqlite/functions_internal.hpp"

namespace dero::db::sqlite::fn {

namespace {

// Month and weekday names in the session's language, in upper case; styled() derives the
// capitalised and lower forms. Index 0 is January, and Sunday in the day tables, which matches
// weekday().
constexpr std::array<const char*, 12> kMonths = {"JANEIRO",  "FEVEREIRO", "MARÇO",    "ABRIL",
                                                 "MAIO",     "JUNHO",     "JULHO",    "AGOSTO",
                                                 "SETEMBRO", "OUTUBRO",   "NOVEMBRO", "DEZEMBRO"};
constexpr std::array<const char*, 12> kMonthsShort = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                                      "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// English abbreviations are accepted only when parsing; output always uses the Portuguese tables.
constexpr std::array<const char*, 12> kMonthsEnglish = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::array<const char*, 7> kDays = {"DOMINGO",      "SEGUNDA-FEIRA", "TERÇA-FEIRA",
                                              "QUARTA-FEIRA", "QUINTA-FEIRA",  "SEXTA-FEIRA",
                                              "SÁBADO"};
constexpr std::array<const char*, 7> kDaysShort = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};
// Fill widths in characters for MONTH and DAY. The longest names, FEVEREIRO and SEGUNDA-FEIRA,
// have 9 and 13 characters, so every name pads to the same width unless FM is on.
constexpr std::size_t kMonthWidth = 9;
constexpr std::size_t kDayWidth = 13;

// One kind per format element; Literal carries text to copy on output or to match on input.
enum class El {
    Literal,
    SYYYY,
    YYYY,
    YYY,
    YY,
    Y,
    RRRR,
    RR,
    MONTH,
    MON,
    MM,
    RM,
    DDD,
    DD,
    DAY,
    DY,
    D,
    HH24,
    HH12,
    HH,
    MI,
    SSSSS,
    SS,
    AMDOT,
    PMDOT,
    AM,
    PM,
    Q,
    J,
    WW,
    W,
    IW,
    CC,
    FM,
    FX
};

struct Element {
    El kind = El::Literal;
    std::string text;  // literal text
    int style = 0;     // names: 0 upper, 1 capitalised, 2 lower
};

struct Keyword {
    const char* text;
    El kind;
};

// Searched in order, and the first match wins, so each longer keyword must come before any keyword
// that is its prefix: SYYYY before YYYY before YYY, HH24 before HH, SSSSS before SS, A.M. before
// AM, and DDD and DD before D. With this order 'DDD' is one element rather than DD followed by D.
constexpr Keyword kKeywords[] = {
    {"SYYYY", El::SYYYY}, {"YYYY", El::YYYY}, {"YYY", El::YYY},    {"YY", El::YY},
    {"Y", El::Y},         {"RRRR", El::RRRR}, {"RR", El::RR},      {"MONTH", El::MONTH},
    {"MON", El::MON},     {"MM", El::MM},     {"RM", El::RM},      {"DDD", El::DDD},
    {"DD", El::DD},       {"DAY", El::DAY},   {"DY", El::DY},      {"D", El::D},
    {"HH24", El::HH24},   {"HH12", El::HH12}, {"HH", El::HH},      {"MI", El::MI},
    {"SSSSS", El::SSSSS}, {"SS", El::SS},     {"A.M.", El::AMDOT}, {"P.M.", El::PMDOT},
    {"AM", El::AM},       {"PM", El::PM},     {"Q", El::Q},        {"J", El::J},
    {"WW", El::WW},       {"W", El::W},       {"IW", El::IW},      {"CC", El::CC},
    {"FM", El::FM},       {"FX", El::FX},
};

// Upper-cases ASCII only; the bytes of multi-byte UTF-8 characters pass through unchanged.
char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Splits a mask into elements. Double-quoted text becomes one literal, and an unclosed quote is
// ORA-01861. The listed punctuation characters become one-character literals. Anything else must
// start a keyword, matched without regard to case, so an unknown character such as 'X' or a digit
// is ORA-01821. For 'DD/MM/RRRR' the result is DD, '/', MM, '/', RRRR.
std::vector<Element> parse_format(std::string_view mask) {
    std::vector<Element> out;
    std::size_t i = 0;
    while (i < mask.size()) {
        const char c = mask[i];
        if (c == '"') {
            const std::size_t close = mask.find('"', i + 1);
            if (close == std::string_view::npos)
                throw OraError("ORA-01861: literal does not match format string");
            out.push_back({El::Literal, std::string(mask.substr(i + 1, close - i - 1)), 0});
            i = close + 1;
            continue;
        }
        if (c == '/' || c == '-' || c == ',' || c == '.' || c == ';' || c == ':' || c == ' ') {
            out.push_back({El::Literal, std::string(1, c), 0});
            ++i;
            continue;
        }
        bool matched = false;
        for (const auto& k : kKeywords) {
            const std::string_view kw = k.text;
            if (i + kw.size() > mask.size())
                continue;
            bool eq = true;
            for (std::size_t j = 0; j < kw.size() && eq; ++j)
                eq = upper_ascii(mask[i + j]) == kw[j];
            if (!eq)
                continue;
            Element e{k.kind, {}, 0};
            // The case of the first two letters sets the style: 'MONTH' gives 0, 'Month' gives 1
            // and 'month' gives 2. A one-letter keyword has no second letter, so its style is only
            // ever 0 or 2.
            const bool first_upper = !(mask[i] >= 'a' && mask[i] <= 'z');
            const bool second_upper = kw.size() < 2 || !(mask[i + 1] >= 'a' && mask[i + 1] <= 'z');
            e.style = first_upper ? (second_upper ? 0 : 1) : 2;
            out.push_back(std::move(e));
            i += kw.size();
            matched = true;
            break;
        }
        if (!matched)
            throw OraError("ORA-01821: date format not recognized");
    }
    return out;
}

// Works on code points, so accented letters such as Ç change case too; style 1 turns 'MARÇO' into
// 'Março'.
std::string styled(std::string_view name, int style) {
    if (style == 0)
        return std::string(name);
    std::u32string s = decode_utf8(name);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = (style == 1 && i == 0) ? to_upper(s[i]) : to_lower(s[i]);
    return encode_utf8(s);
}

// Pads on the right to width characters, counted after UTF-8 decoding, so 'MARÇO' (6 bytes, 5
// characters) gets 4 spaces for width 9. FM turns padding off.
std::string padded(std::string text, std::size_t width, bool fill_mode) {
    if (fill_mode)
        return text;
    const std::size_t chars = decode_utf8(text).size();
    if (chars < width)
        text.append(width - chars, ' ');
    return text;
}

// Zero-pads to width unless FM is on: day 5 gives '05' normally and '5' under FM. A value wider
// than width is printed whole.
std::string digits(long long v, int width, bool fill_mode) {
    char buf[32];
    if (fill_mode) {
        std::snprintf(buf, sizeof buf, "%lld", v);
    } else {
        std::snprintf(buf, sizeof buf, "%0*lld", width, v);
    }
    return buf;
}

// Sums the lengths of the earlier months and adds the day: 1 March of a common year gives 31 + 28
// + 1 = 60.
int day_of_year(const DateTime& d) {
    int n = d.day;
    for (int m = 1; m < d.month; ++m)
        n += days_in_month(d.year, m);
    return n;
}

// 0 = Sunday.
int weekday(double julian) {
    // A Julian day begins at noon, so adding 0.5 and flooring gives the number of the calendar day
    // the value falls on. The +1 shift puts Sunday at 0, and the double modulo keeps the result in
    // 0..6 even for negative numbers.
    const long long jdn = static_cast<long long>(std::floor(julian + 0.5));
    return static_cast<int>(((jdn + 1) % 7 + 7) % 7);
}

// An ISO week starts on Monday and belongs to the year of its Thursday, so the date is moved to
// that Thursday and that Thursday's day of year is counted in sevens. For Friday 1 January 2021,
// wd is 4 and the Thursday is 31 December 2020, day 366, which gives week 53.
int iso_week(const DateTime& d) {
    const double jd = DateTime::date(d.year, d.month, d.day).to_julian();
    const int wd = (weekday(jd) + 6) % 7;  // 0 = Monday
    const double thursday = jd - wd + 3;
    const DateTime t = DateTime::from_julian(thursday);
    return (day_of_year(t) - 1) / 7 + 1;
}

// Every conversion of a stored value passes through here. Non-finite values, and values outside
// this Julian-day window, are refused with the year-range error instead of being decoded.
DateTime checked(double julian) {
    if (!std::isfinite(julian) || julian < 1721425.5 || julian >= 5373484.5)
        throw OraError("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    return DateTime::from_julian(julian);
}

}  // namespace

// Renders the checked date element by element. FM toggles, so a second FM turns fill mode back
// off. FX only matters on input and is ignored here. D, DAY and DY read the raw julian value, and
// every other element reads the decoded DateTime.
std::string format_date(double julian, std::string_view mask) {
    const DateTime d = checked(julian);
    const auto elements = parse_format(mask);
    std::string out;
    bool fm = false;
    for (const auto& e : elements) {
        switch (e.kind) {
            case El::Literal:
                out += e.text;
                break;
            case El::FM:
                fm = !fm;
                break;
            case El::FX:
                break;
            // SYYYY prints like YYYY, with no sign.
            case El::SYYYY:
            case El::YYYY:
            case El::RRRR:
                out += digits(d.year, 4, fm);
                break;
            case El::YYY:
                out += digits(d.year % 1000, 3, fm);
                break;
            case El::YY:
            case El::RR:
                out += digits(d.year % 100, 2, fm);
                break;
            case El::Y:
                out += digits(d.year % 10, 1, fm);
                break;
            // Centuries start at year 1: 2000 gives 20 and 2001 gives 21.
            case El::CC:
                out += digits((d.year + 99) / 100, 2, fm);
                break;
            case El::MM:
                out += digits(d.month, 2, fm);
                break;
            case El::RM: {
                static constexpr std::array<const char*, 12> roman = {
                    "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
                out += padded(styled(roman[static_cast<std::size_t>(d.month - 1)], e.style), 4, fm);
                break;
            }
            case El::MONTH:
                out += padded(styled(kMonths[static_cast<std::size_t>(d.month - 1)], e.style),
                              kMonthWidth, fm);
                break;
            case El::MON:
                out += styled(kMonthsShort[static_cast<std::size_t>(d.month - 1)], e.style);
                break;
            case El::DD:
                out += digits(d.day, 2, fm);
                break;
            case El::DDD:
                out += digits(day_of_year(d), 3, fm);
                break;
            case El::D:
                out += digits(weekday(julian) + 1, 1, fm);
                break;
            case El::DAY:
                out += padded(styled(kDays[static_cast<std::size_t>(weekday(julian))], e.style),
                              kDayWidth, fm);
                break;
            case El::DY:
                out += styled(kDaysShort[static_cast<std::size_t>(weekday(julian))], e.style);
                break;
            case El::HH24:
                out += digits(d.hour, 2, fm);
                break;
            // Hours 0 and 12 both print as 12, so 00:30 shows 12 and 13:05 shows 01.
            case El::HH:
            case El::HH12:
                out += digits(d.hour % 12 == 0 ? 12 : d.hour % 12, 2, fm);
                break;
            case El::MI:
                out += digits(d.minute, 2, fm);
                break;
            case El::SS:
                out += digits(d.second, 2, fm);
                break;
            case El::SSSSS:
                out += digits(d.hour * 3600 + d.minute * 60 + d.second, 5, fm);
                break;
            case El::AM:
            case El::PM:
                out += styled(d.hour < 12 ? "AM" : "PM", e.style);
                break;
            case El::AMDOT:
            case El::PMDOT:
                out += styled(d.hour < 12 ? "A.M." : "P.M.", e.style);
                break;
            // Q and W are single digits and are never padded.
            case El::Q:
                out += std::to_string((d.month - 1) / 3 + 1);
                break;
            case El::J:
                // The day number is counted the same way as in weekday().
                out += digits(static_cast<long long>(std::floor(julian + 0.5)), 7, fm);
                break;
            // Weeks are counted from 1 January whatever its weekday, so days 1 to 7 form week 1.
            case El::WW:
                out += digits((day_of_year(d) - 1) / 7 + 1, 2, fm);
                break;
            // Days 1 to 7 of the month are week 1, days 8 to 14 are week 2, and so on.
            case El::W:
                out += std::to_string((d.day - 1) / 7 + 1);
                break;
            case El::IW:
                out += digits(iso_week(d), 2, fm);
                break;
        }
    }
    return out;
}

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
// Separators in the input text; any one of them may stand in for any literal in the mask.
bool is_punct(char c) {
    return c == '/' || c == '-' || c == ',' || c == '.' || c == ';' || c == ':' || c == ' ' ||
           c == '_' || c == '\\';
}

[[noreturn]] void non_numeric() {
    throw OraError("ORA-01858: a non-numeric character was found where a numeric was expected");
}

// Reads a word of letters (UTF-8 letters included) and upper-cases it.
std::string read_word(std::string_view text, std::size_t& i) {
    // Hyphens and dots count as word characters, so SEGUNDA-FEIRA and A.M. are read as one word.
    // Any byte of 0x80 or above is taken as part of a UTF-8 letter. The cursor is left after the
    // word even when the word is empty.
    std::size_t j = i;
    while (j < text.size() && (static_cast<unsigned char>(text[j]) >= 0x80 ||
                               (upper_ascii(text[j]) >= 'A' && upper_ascii(text[j]) <= 'Z') ||
                               text[j] == '-' || text[j] == '.'))
        ++j;
    std::u32string w = decode_utf8(text.substr(i, j - i));
    for (auto& c : w)
        c = to_upper(c);
    i = j;
    return encode_utf8(w);
}

}  // namespace

// Parses text against a mask and returns a Julian-day value. Fields the text does not give keep
// their defaults: year and month come from the statement time, the day is 1 and the time is
// 00:00:00. So TO_DATE('10','DD') run in March 2024 gives 10 March 2024 at midnight. All fields
// are gathered first and validated together at the end, so their order in the mask does not
// matter.
double parse_date(std::string_view text, std::string_view mask, const FunctionContext& context) {
    const auto elements = parse_format(mask);
    const DateTime now = context.statement_time;
    int year = now.year;
    int month = now.month;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int day_of_year_value = 0;
    long long julian_day = -1;
    int hour12 = -1;
    int meridian = -1;  // 0 AM, 1 PM
    std::size_t i = 0;
    for (const auto& e : elements) {
        if (e.kind == El::FM || e.kind == El::FX)
            continue;
        if (e.kind == El::Literal) {
            // Any punctuation in the text stands for any punctuation in the mask.
            for (std::size_t k = 0; k < e.text.size() && i < text.size(); ++k) {
                // Each literal character consumes at most one text character: either a separator
                // in the text or the same character. When neither matches, nothing is consumed.
                // Missing literals are therefore tolerated, and '05032024' still fits 'DD/MM/YYYY'
                // because each number reader stops at its width.
                if (is_punct(text[i])) {
                    ++i;
                } else if (text[i] == e.text[k]) {
                    ++i;
                }
            }
            continue;
        }
        // Spaces before a field are skipped. If the text runs out, the remaining elements keep
        // their defaults.
        while (i < text.size() && is_space(text[i]))
            ++i;
        if (i >= text.size())
            break;  // the text may end before the mask
        // Reads 1 to width digits; a leading sign is allowed only for SYYYY, and no digit at all
        // is ORA-01858. It returns both the value and the count of digits read, which RR needs.
        auto number = [&](int width) {
            bool negative = false;
            if (e.kind == El::SYYYY && (text[i] == '-' || text[i] == '+')) {
                negative = text[i] == '-';
                ++i;
            }
            long long v = 0;
            int n = 0;
            while (i < text.size() && n < width && text[i] >= '0' && text[i] <= '9') {
                v = v * 10 + (text[i] - '0');
                ++i;
                ++n;
            }
            if (n == 0)
                non_numeric();
            return std::pair<long long, int>(negative ? -v : v, n);
        };
        switch (e.kind) {
            case El::SYYYY:
            case El::YYYY:
                year = static_cast<int>(number(4).first);
                break;
            case El::YYY:
                // Partial years keep the leading digits of the current year: in 2024, YY '85'
                // gives 2085 and Y '7' gives 2027.
                year = now.year / 1000 * 1000 + static_cast<int>(number(3).first);
                break;
            case El::YY:
                year = now.year / 100 * 100 + static_cast<int>(number(2).first);
                break;
            case El::Y:
                year = now.year / 10 * 10 + static_cast<int>(number(1).first);
                break;
            case El::RR:
            // RR picks the century nearest the current year. In 2024, whose last two digits are
            // below 50, '30' gives 2030 and '85' gives 1985; in 2060, '30' would give 2130 and
            // '85' 2085. Three or four digits are taken as the full year.
            case El::RRRR: {
                auto [v, n] = number(4);
                if (n <= 2) {
                    const int yy = static_cast<int>(v);
                    const int century = now.year / 100;
                    const int cy = now.year % 100;
                    if (yy < 50) {
                        year = (cy < 50 ? century : century + 1) * 100 + yy;
                    } else {
                        year = (cy < 50 ? century - 1 : century) * 100 + yy;
                    }
                } else {
                    year = static_cast<int>(v);
                }
                break;
            }
            case El::MM:
                month = static_cast<int>(number(2).first);
                break;
            case El::MON:
            case El::MONTH:
            // Any of the three month tables is accepted for MON, MONTH and RM after upper-casing,
            // so 'mar', 'Março' and 'DEC' all match.
            case El::RM: {
                const std::string w = read_word(text, i);
                int found = 0;
                for (std::size_t k = 0; k < 12 && !found; ++k) {
                    if (w == kMonths[k] || w == kMonthsShort[k] || w == kMonthsEnglish[k])
                        found = static_cast<int>(k) + 1;
                }
                if (!found)
                    throw OraError("ORA-01843: not a valid month");
                month = found;
                break;
            }
            case El::DD:
                day = static_cast<int>(number(2).first);
                break;
            case El::DDD:
                day_of_year_value = static_cast<int>(number(3).first);
                break;
            // The weekday number must lie in 1 to 7.
            case El::D: {
                const auto v = number(1).first;
                if (v < 1 || v > 7)
                    throw OraError("ORA-01839: date not valid for month specified");
                break;
            }
            case El::DAY:
            case El::DY: {
                // The word must be a full or short Portuguese weekday name.
                const std::string w = read_word(text, i);
                bool ok = false;
                for (std::size_t k = 0; k < 7 && !ok; ++k)
                    ok = w == kDays[k] || w == kDaysShort[k];
                if (!ok)
                    throw OraError("ORA-01846: not a valid day of the week");
                break;
            }
            case El::HH24:
                hour = static_cast<int>(number(2).first);
                break;
            // A 12-hour value is kept apart until the meridian is known and is converted after the
            // loop.
            case El::HH:
            case El::HH12:
                hour12 = static_cast<int>(number(2).first);
                break;
            case El::MI:
                minute = static_cast<int>(number(2).first);
                break;
            case El::SS:
                second = static_cast<int>(number(2).first);
                break;
            // Seconds since midnight, so 3661 gives 01:01:01.
            case El::SSSSS: {
                const auto v = number(5).first;
                if (v > 86399)
                    throw OraError("ORA-01853: seconds in day must be between 0 and 86399");
                hour = static_cast<int>(v / 3600);
                minute = static_cast<int>(v / 60 % 60);
                second = static_cast<int>(v % 60);
                break;
            }
            case El::AM:
            case El::PM:
            case El::AMDOT:
            case El::PMDOT: {
                const std::string w = read_word(text, i);
                if (w == "AM" || w == "A.M.") {
                    meridian = 0;
                } else if (w == "PM" || w == "P.M.") {
                    meridian = 1;
                } else {
                    throw OraError("ORA-01855: AM/A.M. or PM/P.M. required");
                }
                break;
            }
            case El::J:
                julian_day = number(7).first;
                break;
            // These elements describe a date but cannot fix one, so they are refused in input
            // masks.
            case El::Q:
            case El::WW:
            case El::W:
            case El::IW:
            case El::CC:
                throw OraError("ORA-01820: format code cannot appear in date input format");
            default:
                break;
        }
    }
    // Only trailing spaces may remain; anything else is ORA-01830.
    while (i < text.size() && is_space(text[i]))
        ++i;
    if (i < text.size())
        throw OraError("ORA-01830: date format picture ends before converting entire input string");

    // Without AM or PM the hour counts as AM. 12 AM gives 0, 3 PM gives 15 and 12 PM stays 12.
    if (hour12 >= 0) {
        if (hour12 < 1 || hour12 > 12)
            throw OraError("ORA-01849: hour must be between 1 and 12");
        hour = hour12 % 12 + (meridian == 1 ? 12 : 0);
    }
    // A Julian day overrides any year, month and day read from the text. 0.5 is subtracted because
    // Julian days begin at noon, so the value decodes at midnight of that date.
    if (julian_day >= 0) {
        if (julian_day < 1721426 || julian_day > 5373484)
            throw OraError("ORA-01854: julian date must be between 1 and 5373484");
        DateTime d = DateTime::from_julian(static_cast<double>(julian_day) - 0.5);
        year = d.year;
        month = d.month;
        day = d.day;
    }
    // The year is checked before the day-of-year conversion, whose leap-year test needs a valid
    // year.
    if (year < 1 || year > 9999)
        throw OraError("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    // DDD overrides month and day: 60 in a common year subtracts January's 31 days and February's
    // 28, which leaves 1 March.
    if (day_of_year_value > 0) {
        const int days = is_leap_year(year) ? 366 : 365;
        if (day_of_year_value > days)
            throw OraError("ORA-01848: day of year must be between 1 and 365 (366 for leap year)");
        month = 1;
        day = day_of_year_value;
        while (day > days_in_month(year, month))
            day -= days_in_month(year, month++);
    }
    if (month < 1 || month > 12)
        throw OraError("ORA-01843: not a valid month");
    if (day < 1 || day > days_in_month(year, month))
        throw OraError("ORA-01847: day of month must be between 1 and last day of month");
    if (hour < 0 || hour > 23)
        throw OraError("ORA-01850: hour must be between 0 and 23");
    if (minute < 0 || minute > 59)
        throw OraError("ORA-01851: minutes must be between 0 and 59");
    if (second < 0 || second > 59)
        throw OraError("ORA-01852: seconds must be between 0 and 59");
    // Milliseconds are always zero in a parsed date.
    return DateTime{year, month, day, hour, minute, second, 0}.to_julian();
}

namespace {

double julian_of(const DateTime& d) {
    return d.to_julian();
}

// Upper-cases ASCII only; the format and part names it is compared with are all ASCII.
std::string upper_text(std::string s) {
    for (auto& c : s)
        c = upper_ascii(c);
    return s;
}

// The start of the unit named by a TRUNC/ROUND date format.
enum class Unit { Year, Quarter, Month, Week, IsoWeek, Day, Hour, Minute };

// Maps a whole TRUNC/ROUND format, ignoring case, to a unit; an unknown format throws ORA-01898.
Unit unit_of(std::string_view fmt) {
    const std::string f = upper_text(std::string(fmt));
    if (f == "YYYY" || f == "SYYYY" || f == "YYY" || f == "YY" || f == "Y" || f == "YEAR" ||
        f == "SYEAR" || f == "RRRR" || f == "RR")
        return Unit::Year;
    if (f == "Q")
        return Unit::Quarter;
    if (f == "MM" || f == "MON" || f == "MONTH" || f == "RM")
        return Unit::Month;
    if (f == "D" || f == "DY" || f == "DAY")
        return Unit::Week;
    if (f == "IW")
        return Unit::IsoWeek;
    if (f == "DD" || f == "DDD" || f == "J")
        return Unit::Day;
    if (f == "HH" || f == "HH12" || f == "HH24")
        return Unit::Hour;
    if (f == "MI")
        return Unit::Minute;
    throw OraError("ORA-01898: too many precision specifiers");
}

// Returns the Julian value at the start of the unit that holds the date. Week starts on Sunday (D,
// DY, DAY) and IsoWeek on Monday, so for a Wednesday, Week goes back 3 days and IsoWeek goes back
// 2. Hour and Minute keep the date and clear the smaller fields.
double start_of(double julian, Unit unit) {
    const DateTime d = checked(julian);
    switch (unit) {
        case Unit::Year:
            return julian_of(DateTime::date(d.year, 1, 1));
        case Unit::Quarter:
            return julian_of(DateTime::date(d.year, (d.month - 1) / 3 * 3 + 1, 1));
        case Unit::Month:
            return julian_of(DateTime::date(d.year, d.month, 1));
        case Unit::Week: {
            const double day = julian_of(DateTime::date(d.year, d.month, d.day));
            return day - weekday(day);
        }
        case Unit::IsoWeek: {
            const double day = julian_of(DateTime::date(d.year, d.month, d.day));
            return day - (weekday(day) + 6) % 7;
        }
        case Unit::Day:
            return julian_of(DateTime::date(d.year, d.month, d.day));
        case Unit::Hour:
            return julian_of(DateTime{d.year, d.month, d.day, d.hour, 0, 0, 0});
        case Unit::Minute:
            return julian_of(DateTime{d.year, d.month, d.day, d.hour, d.minute, 0, 0});
    }
    return julian;
}

// Counts months from year 0, so one division gives the new year and month: January 2024 plus 13 is
// 2024*12 + 0 + 13, which is February 2025. The last day of a month maps to the last day of the
// target month, so 31 January plus 1 is 29 February 2024 and 29 February plus 1 is 31 March. Other
// days are clamped, so 30 January plus 1 is also 29 February. The time of day is kept.
double add_months_to(double julian, long long months) {
    const DateTime d = checked(julian);
    long long total = static_cast<long long>(d.year) * 12 + (d.month - 1) + months;
    const int year = static_cast<int>(total / 12);
    const int month = static_cast<int>(total % 12) + 1;
    // A result before year 1 or after 9999 is refused. A negative month total also ends here,
    // because it gives year 0 or less.
    if (year < 1 || year > 9999)
        throw OraError("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    const bool last = d.day == days_in_month(d.year, d.month);
    const int day = last ? days_in_month(year, month) : std::min(d.day, days_in_month(year, month));
    return julian_of(DateTime{year, month, day, d.hour, d.minute, d.second, d.millisecond});
}

// Rounds to the nearer of two starts: that of the unit holding the date and that of the unit after
// it.
double round_to(double julian, Unit unit) {
    const DateTime d = checked(julian);
    const double start = start_of(julian, unit);
    double next = start;
    switch (unit) {
        case Unit::Year:
            next = julian_of(DateTime::date(d.year + 1, 1, 1));
            break;
        case Unit::Quarter:
            next = add_months_to(start, 3);
            break;
        case Unit::Month:
            next = add_months_to(start, 1);
            break;
        case Unit::Week:
        case Unit::IsoWeek:
            next = start + 7;
            break;
        case Unit::Day:
            next = start + 1;
            break;
        case Unit::Hour:
            next = start + 1.0 / 24;
            break;
        case Unit::Minute:
            next = start + 1.0 / 1440;
            break;
    }
    bool up = false;
    switch (unit) {
        // Calendar units round up from a fixed point: the year from 1 July, the month from day 16,
        // and the quarter from day 16 of its second month. The quarter point is coded as
        // month-in-quarter times 100 plus day, so 16 February is 116 and rounds up, while 15
        // February is 115 and rounds down.
        case Unit::Year:
            up = d.month >= 7;
            break;
        case Unit::Quarter:
            up = (d.month - 1) % 3 * 100 + d.day >= 116;
            break;
        case Unit::Month:
            up = d.day >= 16;
            break;
        // Other units round at the exact midpoint, with 1e-9 of slack for floating-point error. A
        // day rounds up from 12:00, and a Sunday-based week rounds up from Wednesday noon.
        default:
            up = julian - start >= (next - start) / 2 - 1e-9;
            break;
    }
    // The next start is checked again, so rounding up past the last supported date throws.
    return up ? julian_of(checked(next)) : start;
}

void to_char_date(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    // A null or missing mask falls back to kDefaultDateFormat.
    const double j = c.julian(0);
    const std::string mask =
        c.count() >= 2 && !c.null(1) ? c.text(1) : std::string(kDefaultDateFormat);
    c.result_text(format_date(j, mask));
}

void to_date(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    const bool has_mask = c.count() >= 2 && !c.null(1);
    // A number without a mask is already a Julian day and is returned as it is.
    if (c.is_numeric(0) && !has_mask) {
        c.result_real(c.number(0));
        return;
    }
    // The default mask also reads a bare date such as '05/03/2024', because parse_date stops when
    // the text ends.
    const std::string mask = has_mask ? c.text(1) : std::string("DD/MM/RRRR HH24:MI:SS");
    c.result_real(parse_date(c.text(0), mask, c.context()));
}

template <bool Round>
void trunc_date(Call& c) {
    if (c.any_null()) {
        c.result_null();
        return;
    }
    // With one argument both functions work on the day, so ROUND(date) rounds up from noon.
    const Unit unit = c.count() == 2 ? unit_of(c.text(1)) : Unit::Day;
    const double j = c.julian(0);
    c.result_real(Round ? round_to(j, unit) : start_of(j, unit));
}

void add_months(Call& c) {
    if (c.any_null()) {
        c.result_null();
        return;
    }
    // integer() truncates the month count toward zero, so 1.9 adds one month.
    c.result_real(add_months_to(c.julian(0), c.integer(1)));
}

void last_day(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    // Keeps the time of day and moves the date to the last day of its month.
    const DateTime d = checked(c.julian(0));
    c.result_real(julian_of(DateTime{d.year, d.month, days_in_month(d.year, d.month), d.hour,
                                     d.minute, d.second, d.millisecond}));
}

void months_between(Call& c) {
    if (c.any_null()) {
        c.result_null();
        return;
    }
    const double ja = c.julian(0);
    const double jb = c.julian(1);
    const DateTime a = checked(ja);
    const DateTime b = checked(jb);
    const double months = (a.year - b.year) * 12.0 + (a.month - b.month);
    const bool a_last = a.day == days_in_month(a.year, a.month);
    const bool b_last = b.day == days_in_month(b.year, b.month);
    // The same day of month, or the last day of both months, gives a whole number: 29 February
    // 2024 against 31 January 2024 is exactly 1.
    if (a.day == b.day || (a_last && b_last)) {
        c.result_number(months);
        return;
    }
    // Otherwise the difference in day and time is spread over 31-day months. 15 March against 1
    // February, both at midnight, gives 1 + 14/31, about 1.4516, rounded to 12 decimals.
    const double ta = (a.hour * 3600.0 + a.minute * 60 + a.second) / 86400.0;
    const double tb = (b.hour * 3600.0 + b.minute * 60 + b.second) / 86400.0;
    c.result_number(round_decimal(months + ((a.day + ta) - (b.day + tb)) / 31.0, 12));
}

void extract(Call& c) {
    if (c.any_null()) {
        c.result_null();
        return;
    }
    // SECOND includes the milliseconds as a fraction; every other part is returned as an integer.
    const std::string part = upper_text(c.text(0));
    const DateTime d = checked(c.julian(1));
    if (part == "YEAR") {
        c.result_integer(d.year);
    } else if (part == "MONTH") {
        c.result_integer(d.month);
    } else if (part == "DAY") {
        c.result_integer(d.day);
    } else if (part == "HOUR") {
        c.result_integer(d.hour);
    } else if (part == "MINUTE") {
        c.result_integer(d.minute);
    } else if (part == "SECOND") {
        c.result_number(d.second + d.millisecond / 1000.0);
    } else {
        throw OraError("ORA-30076: invalid extract field for extract source");
    }
}

}  // namespace

void register_date_functions(sqlite3* db, FunctionContext& context) {
    add<to_char_date>(db, context, "ora_to_char_date", 1, 3);
    // TO_DATE without a year or month takes the current one.
    add<to_date>(db, context, "ora_to_date", 1, 3, false);
    // TRUNC and ROUND come from one template, so they share format parsing and null handling.
    add<trunc_date<false>>(db, context, "ora_trunc_date", 1, 2);
    add<trunc_date<true>>(db, context, "ora_round_date", 1, 2);
    add<add_months>(db, context, "ora_add_months", 2, 2);
    add<last_day>(db, context, "ora_last_day", 1, 1);
    add<months_between>(db, context, "ora_months_between", 2, 2);
    add<extract>(db, context, "ora_extract", 2, 2);
}

}  // namespace dero::db::sqlite::fn
