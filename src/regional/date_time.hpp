#pragma once

#include <compare>
#include <cstdint>
#include <optional>

namespace dero {

// A calendar date and time of day without time zone, as the database and the
// clients see it (local time). Millisecond precision.
struct DateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    auto operator<=>(const DateTime&) const = default;

    bool is_midnight() const { return hour == 0 && minute == 0 && second == 0 && millisecond == 0; }
    bool valid() const;

    // Julian day number with the fraction of the day (noon-based, as SQLite's julianday()).
    double to_julian() const;
    static DateTime from_julian(double jd);

    // Days since 1899-12-30 with the fraction of the day, as the original's date-time values.
    double to_serial() const { return to_julian() - 2415018.5; }
    static DateTime from_serial(double serial) { return from_julian(serial + 2415018.5); }

    static DateTime date(int y, int m, int d) { return DateTime{y, m, d, 0, 0, 0, 0}; }
    // The local date and time of the system clock.
    static DateTime now();
};

bool is_leap_year(int year);
int days_in_month(int year, int month);

}  // namespace dero
