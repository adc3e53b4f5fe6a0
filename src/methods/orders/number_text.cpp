/*
 * Turns upload text fields into numbers, throwing std::invalid_argument quoting the text unless
 * the whole field converts.
 */
#include "methods/orders/number_text.hpp"

#include <charconv>
#include <stdexcept>
#include <string>

#include "regional/regional.hpp"

namespace dero::methods::orders {

std::int32_t document_number(std::string_view text) {
    std::string_view digits = text;
    // from_chars takes no leading '+', so one is dropped first: "+42" gives 42.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Fails on empty text or a bare "+", on trailing characters ("12a"), on a second plus and on
    // values beyond 32 bits.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        digits.front() == '+')
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

double client_amount(std::string_view text) {
    std::string local(text);
    // Every '.' becomes the server's decimal separator, so "1.5" parses as 1.5 where that
    // separator is ','.
    for (char& c : local)
        if (c == '.')
            c = regional::current().decimal_separator;
    const auto value = regional::parse_number(local);
    if (!value)
        throw std::invalid_argument("'" + std::string(text) +
                                    "' is not a valid floating point value");
    return *value;
}

}  // namespace dero::methods::orders
