#pragma once

// How the database sessions of this server read a text as a number: the
// decimal character is the comma and the point is the group separator
// (NLS_NUMERIC_CHARACTERS ',.'), which the implicit conversion refuses.

#include <optional>
#include <string_view>

namespace dero::db {

inline constexpr char kSessionDecimal = ',';
inline constexpr char kSessionGroup = '.';

// Blanks around, an optional sign, digits with at most one decimal comma, an
// optional exponent; anything else (the point included), an empty text and a
// value out of the double's range give nullopt. "2,5" is 2.5; "2.5" is not a
// number.
std::optional<double> session_number(std::string_view text);

}  // namespace dero::db
