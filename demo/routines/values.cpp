/*
 * Converts routine arguments between db::Value and plain numbers or text, leniently, and raises
 * the suite's errors. number_of is the base reader: integer_of narrows its result to whole
 * numbers, while text_of and number_value go the other way, turning numbers into text or into
 * Integer and Number results. is_blank is separate and treats NULL and all-space text alike.
 */
#include "routines/values.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dero::demo {

std::string text_of(const db::Value& value) {
    switch (value.type()) {
        case db::Type::Null:
            return {};
        case db::Type::Integer:
            return std::to_string(value.as_integer());
        case db::Type::Number: {
            const double d = value.as_number();
            // Whole values under 1e15 print as integers, so 3.0 gives "3". Other values print with
            // ten decimals, then the trailing zeros and any bare point are stripped: 2.5 gives
            // "2.5000000000", which becomes "2.5", and 1e15 ends as "1000000000000000".
            if (std::floor(d) == d && std::fabs(d) < 1e15)
                return std::to_string(static_cast<std::int64_t>(d));
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.10f", d);
            std::string text = buffer;
            while (!text.empty() && text.back() == '0')
                text.pop_back();
            if (!text.empty() && text.back() == '.')
                text.pop_back();
            return text;
        }
        case db::Type::Text:
            return value.text_ref();
        default:
            return value.to_text();
    }
}

bool is_blank(const db::Value& value) {
    if (value.is_null())
        return true;
    if (value.type() == db::Type::Text)
        return value.text_ref().find_first_not_of(' ') == std::string::npos;
    return false;
}

std::optional<double> number_of(const db::Value& value) {
    switch (value.type()) {
        case db::Type::Integer:
            return static_cast<double>(value.as_integer());
        case db::Type::Number:
            return value.as_number();
        case db::Type::Text: {
            std::string text;
            const std::string& raw = value.text_ref();
            // When both separators appear, dots are dropped as thousands separators and the comma
            // becomes the point: "1.234,5" gives 1234.5. With only a comma, "2,5" gives 2.5; with
            // only a dot, "1.234" stays 1.234. Spaces are removed anywhere, so "1 000" gives 1000.
            const bool has_comma = raw.find(',') != std::string::npos;
            const bool has_point = raw.find('.') != std::string::npos;
            for (char c : raw) {
                if (c == ' ')
                    continue;
                if (c == '.' && has_comma && has_point)
                    continue;  // thousands separator of "1.234,5"
                text += c == ',' ? '.' : c;
            }
            if (text.empty())
                return std::nullopt;
            char* end = nullptr;
            const double d = std::strtod(text.c_str(), &end);
            // strtod must consume the whole text, and results that are not finite, such as "inf",
            // are refused.
            if (end != text.c_str() + text.size() || !std::isfinite(d))
                return std::nullopt;
            return d;
        }
        default:
            return std::nullopt;
    }
}

std::optional<std::int64_t> integer_of(const db::Value& value) {
    const auto number = number_of(value);
    // Fractional values and magnitudes above 9e15 are refused; below that bound every whole double
    // is exact.
    if (!number || std::floor(*number) != *number || std::fabs(*number) > 9e15)
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

db::Value number_value(double value) {
    // For example 4.0 becomes Integer 4, while 4.5 stays a Number.
    if (std::floor(value) == value && std::fabs(value) < 9e15)
        return db::Value(static_cast<std::int64_t>(value));
    return db::Value(value);
}

void raise_application_error(int code, const std::string& message) {
    // Code 20001 with "x" gives the message "ORA-20001: x"; the code also travels in the
    // exception.
    throw db::DatabaseError("ORA-" + std::to_string(code) + ": " + message, code);
}

}  // namespace dero::demo
