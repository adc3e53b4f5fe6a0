#pragma once

// The two number conversions of an order upload, with the messages a
// failed conversion raises (std::invalid_argument).

#include <cstdint>
#include <string_view>

namespace dero::methods::orders {

// A document number: optional sign and decimal digits, within the 32-bit
// range ("'<text>' is not a valid integer value" otherwise).
std::int32_t document_number(std::string_view text);

// An amount the handheld writes with "." as its decimal point, read with the
// server's decimal separator ("'<text>' is not a valid floating point value"
// otherwise).
double client_amount(std::string_view text);

}  // namespace dero::methods::orders
