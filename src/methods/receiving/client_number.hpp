#pragma once

// Client texts bound as numbers. The uploads of this domain hand the
// database numbers, never texts for it to convert: the text is read the way
// the database session reads one (decimal comma, see db/session_number.hpp),
// so that both databases store the same number.

#include <string_view>

#include "db/value.hpp"

namespace dero::methods::receiving {

// The number a client text stands for: NULL for an empty text (as the
// database reads ''), a whole number as an integer. Throws
// std::invalid_argument naming the field and the text when it is no number.
db::Value client_number(std::string_view field, std::string_view text);

}  // namespace dero::methods::receiving
