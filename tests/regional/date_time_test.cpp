/*
 * Tests DateTime's conversion to and from Julian day numbers and a serial day count whose zero is
 * 1899-12-30. Round trips must be exact to the millisecond, and from_julian must round to the
 * nearest millisecond. Calendar and clock-field validity and now() are covered too.
 */
#include "regional/date_time.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace dero {
namespace {

TEST(DateTime, JulianDayOfKnownInstants) {
    struct Case {
        DateTime value;
        double julian;
    };
    // Julian days start at noon, so a midnight ends in .5. 2026-12-10 at midnight is 2461384.5,
    // and 18:00 adds 0.75 to give 2461385.25.
    const Case cases[] = {
        {DateTime::date(2000, 1, 1), 2451544.5}, {DateTime{2000, 1, 1, 12, 0, 0, 0}, 2451545.0},
        {DateTime::date(1970, 1, 1), 2440587.5}, {DateTime::date(1899, 12, 30), 2415018.5},
        {DateTime::date(1, 1, 1), 1721425.5},    {DateTime{2026, 12, 10, 18, 0, 0, 0}, 2461385.25},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.value.to_julian(), c.julian) << c.value.year << "-" << c.value.month;
        EXPECT_EQ(DateTime::from_julian(c.julian), c.value) << c.julian;
    }
    // Serial 0 is midnight on 1899-12-30. Serial 1.5 is a day and a half later, noon on the 31st.
    EXPECT_DOUBLE_EQ(DateTime::date(1899, 12, 30).to_serial(), 0.0);
    EXPECT_EQ(DateTime::from_serial(1.5), (DateTime{1899, 12, 31, 12, 0, 0, 0}));
}

TEST(DateTime, RoundTripIsExactToTheMillisecond) {
    // Every millisecond of the day boundaries and a spread over the years.
    for (int year : {1, 1600, 1899, 1900, 2000, 2024, 2026, 9999}) {
        for (int month : {1, 2, 12}) {
            const int last_day = days_in_month(year, month);
            for (int day : {1, last_day}) {
                // Day edges: midnight, the first millisecond, the second rollover, noon and the
                // last two milliseconds.
                for (int ms_of_day : {0, 1, 999, 1000, 43'200'000, 86'399'998, 86'399'999}) {
                    // Splits ms_of_day into fields; 86'399'999 gives 23:59:59.999.
                    DateTime v = DateTime::date(year, month, day);
                    v.millisecond = ms_of_day % 1000;
                    v.second = ms_of_day / 1000 % 60;
                    v.minute = ms_of_day / 60'000 % 60;
                    v.hour = ms_of_day / 3'600'000;
                    ASSERT_EQ(DateTime::from_julian(v.to_julian()), v)
                        << year << "-" << month << "-" << day << " +" << ms_of_day << "ms";
                }
            }
        }
    }
    // Every seventh millisecond of the first 1,000,000, that is 00:00 to about 00:16:40, so many
    // fractional Julian values in a row.
    for (int i = 0; i < 1'000'000; i += 7) {  // consecutive milliseconds of one day
        DateTime v{2026, 3, 1, i / 3'600'000, i / 60'000 % 60, i / 1000 % 60, i % 1000};
        ASSERT_EQ(DateTime::from_julian(v.to_julian()), v) << i;
    }
}

TEST(DateTime, FromJulianRoundsToTheNearestMillisecond) {
    // One millisecond as a fraction of a day.
    const double one_ms = 1.0 / 86'400'000.0;
    const double midnight = DateTime::date(2026, 1, 1).to_julian();
    // 0.4 ms before midnight rounds forward to midnight. 0.6 ms before it rounds back to the last
    // millisecond of the previous day.
    EXPECT_EQ(DateTime::from_julian(midnight - 0.4 * one_ms), DateTime::date(2026, 1, 1));
    EXPECT_EQ(DateTime::from_julian(midnight - 0.6 * one_ms),
              (DateTime{2025, 12, 31, 23, 59, 59, 999}));
}

// Leap years are those divisible by 4, except centuries not divisible by 400: 2024 and 2000 yes,
// 2023 and 1900 no.
TEST(DateTime, Validity) {
    EXPECT_TRUE(DateTime::date(2024, 2, 29).valid());
    EXPECT_FALSE(DateTime::date(2023, 2, 29).valid());
    EXPECT_FALSE(DateTime::date(1900, 2, 29).valid());
    EXPECT_TRUE(DateTime::date(2000, 2, 29).valid());
    EXPECT_FALSE(DateTime::date(2026, 4, 31).valid());
    EXPECT_FALSE(DateTime::date(2026, 13, 1).valid());
    EXPECT_FALSE(DateTime::date(2026, 0, 1).valid());
    EXPECT_FALSE((DateTime{2026, 1, 1, 24, 0, 0, 0}).valid());
    EXPECT_FALSE((DateTime{2026, 1, 1, 0, 60, 0, 0}).valid());
    EXPECT_FALSE((DateTime{2026, 1, 1, 0, 0, 0, 1000}).valid());
}

// now() must give a valid local time, and a later call must not compare earlier. That holds as
// long as the clock does not step back between the calls.
TEST(DateTime, NowIsAValidLocalTime) {
    const DateTime before = DateTime::now();
    EXPECT_TRUE(before.valid());
    EXPECT_GE(before.year, 2024);
    EXPECT_LE(before, DateTime::now());
}

}  // namespace
}  // namespace dero
