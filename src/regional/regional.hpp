#pragma once

// The process's regional format settings and the text conversions that the
// wire formats and the log rely on. Defaults are Brazilian; the configuration
// file may change them once at start-up, before any session runs.

#include <optional>
#include <string>
#include <string_view>

#include "regional/date_time.hpp"

namespace dero::regional {

struct Settings {
    char decimal_separator = ',';
    char thousand_separator = '.';
    // Delphi-style patterns: d, dd, m, mm, yy, yyyy for dates; h, hh, n, nn, s, ss for times.
    std::string short_date_format = "dd/mm/yyyy";
    std::string long_time_format = "hh:nn:ss";
};

const Settings& current();
void set_current(const Settings& settings);

// Number as the original's plain text conversion: up to 15 significant digits,
// no thousands separator, regional decimal separator, no trailing zeros,
// exponent form only for very large or very small magnitudes.
std::string format_number(double value);
// Money as "#,##0.00" with the regional separators.
std::string format_money(double value);
std::string format_date(const DateTime& value);
std::string format_time(const DateTime& value);
// Short date + " " + long time; only the date when the time is exactly midnight.
std::string format_date_time(const DateTime& value);

// Client date texts "DD/MM/YYYY HH24:MI:SS" (the time part may be absent).
std::optional<DateTime> parse_client_date_time(std::string_view text);
// A decimal text with the regional decimal separator (as the original's string-to-float).
std::optional<double> parse_number(std::string_view text);

}  // namespace dero::regional
