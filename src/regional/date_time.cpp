/*
 * Converts DateTime values to and from Julian day numbers. Whole days are counted from 1970-01-01,
 * and the time of day is carried as a fraction of 86,400,000 milliseconds. from_julian undoes
 * to_julian to the millisecond, and the header's serial forms shift the same numbers. now() reads
 * the system clock and converts it to local time with localtime_r.
 */
#include "regional/date_time.hpp"

#include <chrono>
#include <cmath>
#include <ctime>

namespace dero {

namespace {

constexpr long long kMillisPerDay = 86'400'000LL;
// Julian day of 1970-01-01 00:00, the origin of days_from_civil below.
constexpr double kJulianOfUnixEpoch = 2440587.5;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long days_from_civil(long long y, unsigned m, unsigned d) {
    // Trace for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306 (January counts from March),
    // doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civil_from_days(long long z, int& year, int& month, int& day) {
    z += 719468;
    // Rounding era down keeps doe between 0 and 146096 for negative day counts too.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// Division rounded toward negative infinity: floor_div(-1, 86400000) is -1 where plain / gives 0.
long long floor_div(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

}  // namespace

bool is_leap_year(int year) {
    // 1900 is not a leap year; 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An out-of-range month gives 0, which no day can satisfy.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

bool DateTime::valid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= days_in_month(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
           minute <= 59 && second >= 0 && second <= 59 && millisecond >= 0 && millisecond <= 999;
}

// For the default 1899-12-30, days is -25569 and the result is 2415018.5, so to_serial() gives 0.
double DateTime::to_julian() const {
    const long long days =
        days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const long long ms = ((hour * 60LL + minute) * 60LL + second) * 1000LL + millisecond;
    // Whole days and the fraction are added separately so that the fraction keeps
    // its full precision until the last step.
    return kJulianOfUnixEpoch + static_cast<double>(days) +
           static_cast<double>(ms) / static_cast<double>(kMillisPerDay);
}

DateTime DateTime::from_julian(double jd) {
    // Split first, then round the fraction to the millisecond: the whole day count
    // is exact in a double and the fraction keeps sub-millisecond precision.
    const double shifted = jd - kJulianOfUnixEpoch;
    const double whole = std::floor(shifted);
    long long days = static_cast<long long>(whole);
    long long ms = std::llround((shifted - whole) * static_cast<double>(kMillisPerDay));
    // Rounding can reach a full day: a fraction of 0.9999999999 gives 86400000 ms. These two steps
    // carry it into days and leave ms in 0 to 86399999.
    days += floor_div(ms, kMillisPerDay);
    ms -= floor_div(ms, kMillisPerDay) * kMillisPerDay;

    DateTime out;
    civil_from_days(days, out.year, out.month, out.day);
    out.millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    out.second = static_cast<int>(ms % 60);
    ms /= 60;
    out.minute = static_cast<int>(ms % 60);
    out.hour = static_cast<int>(ms / 60);
    return out;
}

DateTime DateTime::now() {
    const auto now = std::chrono::system_clock::now();
    const auto since_epoch = now.time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    // The milliseconds are the clock's remainder below the whole second; only the whole seconds go
    // through localtime_r.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch - secs);
    const std::time_t t = static_cast<std::time_t>(secs.count());
    std::tm local{};
    localtime_r(&t, &local);
    return DateTime{local.tm_year + 1900,
                    local.tm_mon + 1,
                    local.tm_mday,
                    local.tm_hour,
                    local.tm_min,
                    local.tm_sec,
                    static_cast<int>(ms.count())};
}

}  // namespace dero
