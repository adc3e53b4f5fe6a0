#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "regional/date_time.hpp"

namespace dero::db {

enum class Type { Null, Integer, Number, Text, DateTime, Binary };

std::string_view type_name(Type type);

using Blob = std::vector<std::uint8_t>;

// One database value. NULL, a whole number, a decimal number, a text, a
// date-time or bytes. Texts are UTF-8.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    template <typename I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
    Value(I v) : v_(static_cast<std::int64_t>(v)) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(DateTime v) : v_(v) {}
    Value(Blob v) : v_(std::move(v)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool is_null() const { return v_.index() == 0; }

    // Typed access; throws DatabaseError when the value cannot be read as asked.
    std::int64_t as_integer() const;
    double as_number() const;
    DateTime as_date_time() const;
    const std::string& text_ref() const;  // only for Type::Text
    const Blob& blob_ref() const;         // only for Type::Binary

    // The text conversion that rows get when read as strings: texts as stored,
    // numbers as regional decimal text, dates as regional date-time text,
    // NULL as "". Bytes as they are.
    std::string to_text() const;

    bool operator==(const Value& other) const = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string, DateTime, Blob> v_;
};

}  // namespace dero::db
