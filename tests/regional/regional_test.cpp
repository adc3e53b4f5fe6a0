/*
 * Tests the regional formatting and parsing functions, all of which read one shared current
 * Settings that set_current replaces. Numbers print with up to 15 significant digits and switch to
 * exponent form outside a fixed range. Money rounds half away from zero with thousands groups.
 * Currency placement comes from two numeric pattern codes, and date/time output from pattern
 * strings. parse_number and parse_client_date_time reject anything short of a full match. The
 * fixture resets the shared settings so no test sees another's changes.
 */
#include "regional/regional.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dero::regional {
namespace {

// Restores the default (Brazilian) settings around every test.
class Regional : public ::testing::Test {
  protected:
    // Resetting both before and after means a test that fails midway cannot leave its settings for
    // the next one.
    void SetUp() override { set_current(Settings{}); }
    void TearDown() override { set_current(Settings{}); }
};

TEST_F(Regional, FormatNumberAsTheOriginalsPlainConversion) {
    struct Case {
        double value;
        const char* text;
    };
    // Plain form holds from 1E-4 up to 15 integer digits; 0.00001 and 1e15 switch to mantissa and
    // 'E' exponent. 1234567890123456 keeps 15 significant digits, so it prints
    // 1,23456789012346E15. Negative zero prints "0".
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-1.0, "-1"},
        {1.5, "1,5"},
        {-2.25, "-2,25"},
        {0.1, "0,1"},
        {0.1 + 0.2, "0,3"},  // 15 significant digits hide the binary error
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {123456.789, "123456,789"},
        {1234567.0, "1234567"},  // no thousands separator
        {0.0001, "0,0001"},
        {0.00012345, "0,00012345"},
        {0.00001, "1E-5"},
        {-0.0000123, "-1,23E-5"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1234567890123456.0, "1,23456789012346E15"},
        {9999999999999999.0, "1E16"},
        {1e100, "1E100"},
        {1.5e-300, "1,5E-300"},
        {100.0, "100"},
        {10.05, "10,05"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_number(c.value), c.text) << c.text;
}

TEST_F(Regional, FormatMoneyRoundsHalfAwayFromZero) {
    struct Case {
        double value;
        const char* text;
    };
    // Rounding uses the decimal value, so 2.675, stored in binary just below it, still gives 2,68.
    // 999.995 carries into a new thousands group, giving 1.000,00. -0.004 rounds to zero and loses
    // its sign.
    const Case cases[] = {
        {0.0, "0,00"},
        {1.0, "1,00"},
        {0.5, "0,50"},
        {0.005, "0,01"},
        {0.004, "0,00"},
        {-0.004, "0,00"},  // rounds to zero: no sign
        {-0.005, "-0,01"},
        {2.675, "2,68"},  // half away from zero on the decimal value, not the binary one
        {1.005, "1,01"},
        {-2.675, "-2,68"},
        {999.995, "1.000,00"},
        {999.994, "999,99"},
        {1234.5, "1.234,50"},
        {-1234567.891, "-1.234.567,89"},
        {100000.0, "100.000,00"},
        {12345678901.23, "12.345.678.901,23"},
        {1e15, "1.000.000.000.000.000,00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_money(c.value), c.text) << c.text;
}

// With '.' as the decimal separator, parse_number accepts only "1.5" and rejects the comma. The
// date and time patterns come from the same settings.
TEST_F(Regional, SeparatorsComeFromTheSettings) {
    Settings us;
    us.decimal_separator = '.';
    us.thousand_separator = ',';
    us.short_date_format = "m/d/yyyy";
    us.long_time_format = "h:nn:ss";
    set_current(us);
    EXPECT_EQ(format_number(1.5), "1.5");
    EXPECT_EQ(format_money(1234.5), "1,234.50");
    EXPECT_EQ(parse_number("1.5"), 1.5);
    EXPECT_EQ(parse_number("1,5"), std::nullopt);
    // Date and time are joined by one space; "h" gives the hour without padding.
    EXPECT_EQ(format_date_time(DateTime{2026, 3, 7, 9, 5, 3, 0}), "3/7/2026 9:05:03");
}

TEST_F(Regional, CurrencyPatterns) {
    // Default settings place the symbol "R$" and a space before the amount, with a leading minus
    // for negatives.
    EXPECT_EQ(format_currency(1234.5), "R$ 1.234,50");
    EXPECT_EQ(format_currency(-1234.5), "-R$ 1.234,50");
    EXPECT_EQ(format_currency(-0.004), "R$ 0,00");  // rounds to zero: positive pattern

    struct Case {
        int positive, negative;
        const char* plus;
        const char* minus;
    };
    // Each case pairs a positive pattern code (0 to 3) with a negative one (0 to 15; 9 is not
    // exercised). The expected strings show where the symbol, space, minus or parentheses go.
    const Case cases[] = {
        {0, 0, "$1,50", "($1,50)"},   {1, 1, "1,50$", "-$1,50"},     {3, 2, "1,50 $", "$-1,50"},
        {2, 3, "$ 1,50", "$1,50-"},   {2, 4, "$ 1,50", "(1,50$)"},   {2, 5, "$ 1,50", "-1,50$"},
        {2, 6, "$ 1,50", "1,50-$"},   {2, 7, "$ 1,50", "1,50$-"},    {2, 8, "$ 1,50", "-1,50 $"},
        {2, 10, "$ 1,50", "1,50 $-"}, {2, 11, "$ 1,50", "$ 1,50-"},  {2, 12, "$ 1,50", "$ -1,50"},
        {2, 13, "$ 1,50", "1,50- $"}, {2, 14, "$ 1,50", "($ 1,50)"}, {2, 15, "$ 1,50", "(1,50 $)"},
    };
    for (const auto& c : cases) {
        // Starts from defaults, so the decimal comma stays and only the symbol and the two codes
        // change.
        Settings s;
        s.currency_symbol = "$";
        s.currency_format = c.positive;
        s.negative_currency_format = c.negative;
        set_current(s);
        EXPECT_EQ(format_currency(1.5), c.plus) << c.positive;
        EXPECT_EQ(format_currency(-1.5), c.minus) << c.negative;
    }
}

TEST_F(Regional, DateAndTimePatterns) {
    const DateTime v{2026, 3, 7, 9, 5, 3, 45};  // a Saturday
    struct Case {
        const char* pattern;
        const char* text;
    };
    // Each pattern serves as both short date and long time format, so format_date and format_time
    // must apply the same tokens. Tokens ignore case, quoted text is copied, "zzz" gives
    // three-digit milliseconds, and dddd/mmmm give lowercase Portuguese names.
    const Case cases[] = {
        {"dd/mm/yyyy", "07/03/2026"},
        {"d/m/yy", "7/3/26"},
        {"yyyy-mm-dd", "2026-03-07"},
        {"hh:nn:ss", "09:05:03"},
        {"h:n:s", "9:5:3"},
        {"hh:mm", "09:05"},  // m after an hour means minutes
        {"hh:nn:ss.zzz", "09:05:03.045"},
        {"dddd, d 'de' mmmm", "sábado, 7 de março"},
        {"ddd dd-mmm", "sáb 07-mar"},
        {"DD/MM/YYYY", "07/03/2026"},
    };
    for (const auto& c : cases) {
        Settings s;
        s.short_date_format = c.pattern;
        s.long_time_format = c.pattern;
        set_current(s);
        EXPECT_EQ(format_date(v), c.text) << c.pattern;
        EXPECT_EQ(format_time(v), c.text) << c.pattern;
    }
}

// The time is left out only when every time field, milliseconds included, is zero. One millisecond
// keeps "00:00:00" even though the pattern shows no milliseconds.
TEST_F(Regional, DateTimeLeavesOutTheTimeAtExactlyMidnight) {
    EXPECT_EQ(format_date_time(DateTime{2026, 12, 10, 2, 34, 9, 0}), "10/12/2026 02:34:09");
    EXPECT_EQ(format_date_time(DateTime::date(2026, 12, 10)), "10/12/2026");
    EXPECT_EQ(format_date_time(DateTime{2026, 12, 10, 0, 0, 0, 1}), "10/12/2026 00:00:00");
    EXPECT_EQ(format_date(DateTime{2026, 12, 10, 2, 34, 9, 0}), "10/12/2026");
    EXPECT_EQ(format_time(DateTime{2026, 12, 10, 2, 34, 9, 0}), "02:34:09");
}

TEST_F(Regional, ParseClientDateTime) {
    struct Case {
        const char* text;
        std::optional<DateTime> value;
    };
    // Day/month/four-digit year with an optional h:m or h:m:s, and one- or two-digit fields, with
    // surrounding spaces trimmed. Impossible dates, out-of-range time fields, two-digit years, ISO
    // order, trailing text and a cut-off time all give nullopt.
    const Case cases[] = {
        {"10/12/2026 14:30:15", DateTime{2026, 12, 10, 14, 30, 15, 0}},
        {"10/12/2026", DateTime::date(2026, 12, 10)},
        {" 01/01/2000 00:00:00 ", DateTime::date(2000, 1, 1)},
        {"1/2/2026 3:04:05", DateTime{2026, 2, 1, 3, 4, 5, 0}},
        {"29/02/2024 23:59:59", DateTime{2024, 2, 29, 23, 59, 59, 0}},
        {"10/12/2026 14:30", DateTime{2026, 12, 10, 14, 30, 0, 0}},
        {"29/02/2023", std::nullopt},
        {"31/04/2026", std::nullopt},
        {"00/01/2026", std::nullopt},
        {"10/13/2026", std::nullopt},
        {"10/12/2026 24:00:00", std::nullopt},
        {"10/12/2026 23:60:00", std::nullopt},
        {"10/12/2026 23:59:60", std::nullopt},
        {"10/12/26", std::nullopt},
        {"2026-12-10", std::nullopt},
        {"10/12/2026x", std::nullopt},
        {"10/12/2026 14:30:15 x", std::nullopt},
        {"10/12/2026 14:", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_client_date_time(c.text), c.value) << c.text;
}

TEST_F(Regional, ParseNumberIsStrict) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Strictness rules: an optional sign, only the current decimal separator, and digits on at
    // least one side of it. The exponent needs digits. Grouping, inner spaces, INF/NAN and values
    // that overflow to infinity (1E999) are rejected.
    const Case cases[] = {
        {"0", 0.0},
        {"12", 12.0},
        {"-12,5", -12.5},
        {"+3,25", 3.25},
        {" 7,5 ", 7.5},
        {",5", 0.5},
        {"5,", 5.0},
        {"1,5E3", 1500.0},
        {"2e-2", 0.02},
        {"0,1", 0.1},
        {"", std::nullopt},
        {" ", std::nullopt},
        {",", std::nullopt},
        {"-", std::nullopt},
        {"1.5", std::nullopt},  // the decimal separator is the comma
        {"1.234,5", std::nullopt},
        {"1,2,3", std::nullopt},
        {"12abc", std::nullopt},
        {"abc", std::nullopt},
        {"1E", std::nullopt},
        {"1E+", std::nullopt},
        {"--1", std::nullopt},
        {"1 2", std::nullopt},
        {"INF", std::nullopt},
        {"NAN", std::nullopt},
        {"1E999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_number(c.text), c.value) << c.text;
}

TEST_F(Regional, NumbersSurviveFormatAndParse) {
    // format_number keeps 15 significant digits, so a small relative error is allowed. 1/3 comes
    // back as 0,333333333333333, off by about 3e-16, well inside 1e-14 times the value.
    for (double v : {0.1, -2.5, 123456.789, 1.0 / 3.0, 1e-7, 6.02e23, 42.0}) {
        const auto back = parse_number(format_number(v));
        ASSERT_TRUE(back.has_value()) << v;
        EXPECT_NEAR(*back, v, std::abs(v) * 1e-14) << v;
    }
}

}  // namespace
}  // namespace dero::regional
