/*
 * Implements the typed readers of Value, each switching on the held alternative and converting
 * where it can. Texts go through the regional parsers for numbers and dates, numbers and dates go
 * through the regional formatters, and every refusal goes through cannot_read(), which raises
 * DatabaseError quoting the value.
 */
#include "db/value.hpp"

#include <charconv>
#include <cmath>

#include "db/error.hpp"
#include "regional/regional.hpp"

namespace dero::db {

std::string_view type_name(Type type) {
    switch (type) {
        case Type::Null: return "NULL";
        case Type::Integer: return "INTEGER";
        case Type::Number: return "NUMBER";
        case Type::Text: return "TEXT";
        case Type::DateTime: return "DATE";
        case Type::Binary: return "BLOB";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

namespace {

[[noreturn]] void cannot_read(const Value& v, std::string_view as) {
    // Bytes are not quoted into the message.
    std::string text = v.type() == Type::Binary ? std::string("<bytes>") : v.to_text();
    throw DatabaseError("cannot read " + std::string(type_name(v.type())) + " value '" + text +
                        "' as " + std::string(as));
}

}  // namespace

std::int64_t Value::as_integer() const {
    switch (type()) {
        case Type::Integer: return std::get<std::int64_t>(v_);
        case Type::Number: {
            double d = std::get<double>(v_);
            // The bound keeps the cast within int64 range, whose limits are about 9.22e18.
            if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) cannot_read(*this, "integer");
            // llround rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
            return static_cast<std::int64_t>(std::llround(d));
        }
        case Type::Text: {
            const auto& s = std::get<std::string>(v_);
            std::int64_t out = 0;
            // The whole text must be digits for this path; anything left over falls to the
            // regional parser.
            auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
            if (ec == std::errc() && p == s.data() + s.size()) return out;
            auto d = regional::parse_number(s);
            // A regional decimal is accepted only when it is whole: 3.0 gives 3 and 3.5 is
            // refused, not rounded.
            if (d && std::nearbyint(*d) == *d && std::abs(*d) < 9.2e18)
                return static_cast<std::int64_t>(*d);
            cannot_read(*this, "integer");
        }
        default: cannot_read(*this, "integer");
    }
}

double Value::as_number() const {
    switch (type()) {
        // Exact up to 2^53; larger integers may lose their low digits.
        case Type::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
        case Type::Number: return std::get<double>(v_);
        case Type::Text: {
            if (auto d = regional::parse_number(std::get<std::string>(v_))) return *d;
            cannot_read(*this, "number");
        }
        default: cannot_read(*this, "number");
    }
}

DateTime Value::as_date_time() const {
    switch (type()) {
        case Type::DateTime: return std::get<DateTime>(v_);
        case Type::Text: {
            if (auto d = regional::parse_client_date_time(std::get<std::string>(v_))) return *d;
            cannot_read(*this, "date");
        }
        default: cannot_read(*this, "date");
    }
}

const std::string& Value::text_ref() const {
    if (type() != Type::Text) cannot_read(*this, "text");
    return std::get<std::string>(v_);
}

const Blob& Value::blob_ref() const {
    if (type() != Type::Binary) cannot_read(*this, "bytes");
    return std::get<Blob>(v_);
}

std::string Value::to_text() const {
    switch (type()) {
        case Type::Null: return {};
        case Type::Integer: return std::to_string(std::get<std::int64_t>(v_));
        // The numeric alternatives format differently: 3 as an Integer gives 3, while as a Number
        // its text comes from the regional formatter.
        case Type::Number: return regional::format_number(std::get<double>(v_));
        case Type::Text: return std::get<std::string>(v_);
        case Type::DateTime: return regional::format_date_time(std::get<DateTime>(v_));
        case Type::Binary: {
            const auto& b = std::get<Blob>(v_);
            // Each byte becomes one char, with no encoding check.
            return std::string(b.begin(), b.end());
        }
    }
    return {};
}

}  // namespace dero::db
