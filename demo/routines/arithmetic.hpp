#pragma once

// The pure calculations behind the suite's utility functions, kept apart so
// that they can be checked without a database.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "regional/date_time.hpp"

namespace dero::demo {

// Rounding of the Brazilian standard ABNT NBR 5891 to `decimals` places: a
// dropped part above half rounds up, below half rounds down, exactly half
// rounds to the even last digit. With abnt false, half rounds away from zero.
double round_abnt(double value, int decimals, bool abnt = true);

// Hours as a decimal number to a clock text: 1.5 -> "01:30:00", 30.25 ->
// "30:15:00" (hours beyond 24 are kept, negative values get a leading "-").
std::string hours_to_clock(double hours, bool with_seconds = true);
// "HH:MM[:SS]" (any number of hour digits) to seconds; nullopt when malformed.
std::optional<std::int64_t> clock_to_seconds(std::string_view clock);

// The password cipher of the suite's CRIPT: every byte of `text` XOR the
// byte of `key` at the same position (the key repeats), as upper-case hex.
std::string cript(std::string_view text, std::string_view key);

// Removes accents from Latin letters (UTF-8) and drops every character that
// is not a letter, a digit or a blank: "MARÇO" -> "MARCO".
std::string remove_special_characters(std::string_view text);

// The end of `seconds` of work begun at `start`, counting only working time:
// Monday to Friday, from `day_start` to `day_end` hours (decimal hours).
DateTime working_time_end(const DateTime& start, std::int64_t seconds, double day_start,
                          double day_end);

}  // namespace dero::demo
