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
    // Money with its symbol (the "%m" display of reports): the symbol and where
    // it goes, as the Windows settings number them. Positive: 0 "$1", 1 "1$",
    // 2 "$ 1", 3 "1 $". Negative: 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-",
    // 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-", 8 "-1 $", 9 "-$ 1", 10 "1 $-",
    // 11 "$ 1-", 12 "$ -1", 13 "1- $", 14 "($ 1)", 15 "(1 $)".
    std::string currency_symbol = "R$";
    int currency_format = 2;
    int negative_currency_format = 9;
};

// The settings are read without a lock: set them before other threads start.
const Settings& current();
void set_current(const Settings& settings);

// Number as the original's plain text conversion: up to 15 significant digits,
// no thousands separator, regional decimal separator, no trailing zeros,
// exponent form only for very large or very small magnitudes.
std::string format_number(double value);
// Money as "#,##0.00" with the regional separators, rounded half away from zero
// on the value's 15-digit decimal form (2.675 gives "2,68"); a value that rounds
// to zero has no sign.
std::string format_money(double value);
// Money with the currency symbol by the positive and negative patterns:
// "R$ 1.234,50" and "-R$ 1.234,50" by default. Rounded as format_money.
std::string format_currency(double value);
std::string format_date(const DateTime& value);
std::string format_time(const DateTime& value);
// Short date + " " + long time; only the date when the time is exactly midnight.
std::string format_date_time(const DateTime& value);

// Client date texts "DD/MM/YYYY HH24:MI:SS" (the time part, or its seconds or
// minutes, may be absent; blanks around the text are ignored). Invalid dates
// and times give nullopt.
std::optional<DateTime> parse_client_date_time(std::string_view text);
// A decimal text with the regional decimal separator (as the original's string-to-float):
// optional sign, digits with at most one decimal separator, optional exponent,
// blanks around it; no thousands separators. Anything else, and a value out of
// the double's range, gives nullopt.
std::optional<double> parse_number(std::string_view text);

}  // namespace dero::regional
