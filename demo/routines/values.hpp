#pragma once

// Reading routine arguments the way the suite's PL/SQL does: numbers may
// arrive as numbers or as client text ("2.5", "2,5"), empty text is NULL.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/error.hpp"
#include "db/value.hpp"

namespace dero::demo {

// Text of a value: texts as stored, whole numbers in decimal, other numbers
// with a decimal point and no trailing zeros; NULL as "".
std::string text_of(const db::Value& value);
bool is_blank(const db::Value& value);

// A number from a number or a decimal text; nullopt for NULL, blank text or a
// text that is not a number.
std::optional<double> number_of(const db::Value& value);
// As number_of, only for whole numbers.
std::optional<std::int64_t> integer_of(const db::Value& value);

// A NUMBER result: Integer when whole, Number otherwise.
db::Value number_value(double value);

// The suite's RAISE_APPLICATION_ERROR: "ORA-<code>: <message>".
[[noreturn]] void raise_application_error(int code, const std::string& message);

}  // namespace dero::demo
