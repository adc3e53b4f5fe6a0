#include "db/session_number.hpp"

#include "regional/decimal_text.hpp"

namespace dero::db {

std::optional<double> session_number(std::string_view text) {
    // Longer texts are no number a column can hold.
    if (text.size() > 200)
        return std::nullopt;
    return regional::parse_number(text, kSessionDecimal);
}

}  // namespace dero::db
