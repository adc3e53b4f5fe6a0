#pragma once

// A decimal text read with a decimal separator of the caller's choosing: the
// rule of regional::parse_number (regional.hpp), which reads with the
// process's regional separator.

#include <optional>
#include <string_view>

namespace dero::regional {

std::optional<double> parse_number(std::string_view text, char decimal_separator);

}  // namespace dero::regional
