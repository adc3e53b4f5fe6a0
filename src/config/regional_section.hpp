#pragma once

// Regional format settings in the configuration file.
//
// The configuration file may hold a section of our own that sets the
// process's regional formats (regional/regional.hpp); every key is optional
// and a missing key keeps the Brazilian default:
//
//     [REGIONAL]
//     DECIMAL_SEPARATOR=,          one character
//     THOUSAND_SEPARATOR=.         one character
//     SHORT_DATE_FORMAT=dd/mm/yyyy date pattern (d dd m mm yy yyyy ...)
//     LONG_TIME_FORMAT=hh:nn:ss    time pattern (h hh n nn s ss z zzz)
//     CURRENCY_SYMBOL=R$           money symbol (may be empty)
//     CURRENCY_FORMAT=2            where the symbol goes, 0-3 (regional.hpp)
//     NEGATIVE_CURRENCY_FORMAT=9   the same for negative amounts, 0-15
//
// The section's name is plain text, so the connection lookup never mistakes
// it for the enciphered connection section.

#include <string_view>

#include "config/ini_file.hpp"
#include "regional/regional.hpp"

namespace dero::config {

inline constexpr std::string_view kRegionalSection = "REGIONAL";
inline constexpr std::string_view kDecimalSeparatorKey = "DECIMAL_SEPARATOR";
inline constexpr std::string_view kThousandSeparatorKey = "THOUSAND_SEPARATOR";
inline constexpr std::string_view kShortDateFormatKey = "SHORT_DATE_FORMAT";
inline constexpr std::string_view kLongTimeFormatKey = "LONG_TIME_FORMAT";
inline constexpr std::string_view kCurrencySymbolKey = "CURRENCY_SYMBOL";
inline constexpr std::string_view kCurrencyFormatKey = "CURRENCY_FORMAT";
inline constexpr std::string_view kNegativeCurrencyFormatKey = "NEGATIVE_CURRENCY_FORMAT";

// The settings that the file's [REGIONAL] section gives. Throws
// std::runtime_error naming the key when a value cannot be used (a separator
// that is not one character, the same character for both separators, an empty
// pattern, a currency pattern out of its range).
regional::Settings read_regional_settings(const IniFile& ini);

// Reads the section and makes it the process's settings (regional::set_current).
// Call it once at start-up, before any session runs.
void load_regional_settings(const IniFile& ini);

}  // namespace dero::config
