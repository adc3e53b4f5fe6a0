/*
 * Turns ODPI-C's buffers and type metadata into the interface's Values and back. column_type and
 * holds_whole_numbers read a column's metadata; to_value then dispatches on how ODPI-C delivered
 * each value, sends NUMBER text through number_from_text and tells text from binary by the Oracle
 * type. The timestamp and number-text converters serve the bind direction, and fetch_array_size
 * sizes fetch buffers from the same metadata.
 */
#include "db/oracle/values.hpp"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "db/error.hpp"

namespace dero::db::oracle {

namespace {

// Oracle's marker for "no scale declared" (unconstrained NUMBER, FLOAT).
constexpr int kNoScale = -127;

bool is_text_type(dpiOracleTypeNum t) {
    switch (t) {
        case DPI_ORACLE_TYPE_VARCHAR:
        case DPI_ORACLE_TYPE_NVARCHAR:
        case DPI_ORACLE_TYPE_CHAR:
        case DPI_ORACLE_TYPE_NCHAR:
        case DPI_ORACLE_TYPE_LONG_VARCHAR:
        case DPI_ORACLE_TYPE_LONG_NVARCHAR:
        case DPI_ORACLE_TYPE_CLOB:
        case DPI_ORACLE_TYPE_NCLOB:
        case DPI_ORACLE_TYPE_ROWID:
        case DPI_ORACLE_TYPE_UROWID:
            return true;
        default:
            return false;
    }
}

bool is_binary_type(dpiOracleTypeNum t) {
    return t == DPI_ORACLE_TYPE_RAW || t == DPI_ORACLE_TYPE_LONG_RAW || t == DPI_ORACLE_TYPE_BLOB;
}

[[noreturn]] void unsupported(const dpiDataTypeInfo& info, dpiNativeTypeNum native) {
    throw DatabaseError("Oracle type " + std::to_string(info.oracleTypeNum) + " (native " +
                        std::to_string(native) + ") is not supported by this driver");
}

}  // namespace

// Native integer types always hold whole numbers; a NUMBER does when its scale is zero or
// negative, or when it has neither scale nor precision. NUMBER(10,0) and NUMBER(5,-2) qualify,
// while NUMBER(10,2) and FLOAT(p) do not.
bool holds_whole_numbers(const dpiDataTypeInfo& info) {
    if (info.oracleTypeNum == DPI_ORACLE_TYPE_NATIVE_INT ||
        info.oracleTypeNum == DPI_ORACLE_TYPE_NATIVE_UINT)
        return true;
    if (info.oracleTypeNum != DPI_ORACLE_TYPE_NUMBER)
        return false;
    if (info.scale == kNoScale)
        return info.precision == 0;  // FLOAT(p) has a precision
    return info.scale <= 0;
}

Type column_type(const dpiDataTypeInfo& info) {
    switch (info.oracleTypeNum) {
        case DPI_ORACLE_TYPE_NUMBER:
            // Integer only for a NUMBER with a declared precision and a scale of at most zero; an
            // unconstrained NUMBER is typed Number here, although holds_whole_numbers lets its
            // whole values come back as Integer.
            return info.scale != kNoScale && info.scale <= 0 && info.precision > 0 ? Type::Integer
                                                                                   : Type::Number;
        case DPI_ORACLE_TYPE_NATIVE_INT:
        case DPI_ORACLE_TYPE_NATIVE_UINT:
        case DPI_ORACLE_TYPE_BOOLEAN:
            return Type::Integer;
        case DPI_ORACLE_TYPE_NATIVE_FLOAT:
        case DPI_ORACLE_TYPE_NATIVE_DOUBLE:
            return Type::Number;
        case DPI_ORACLE_TYPE_DATE:
        case DPI_ORACLE_TYPE_TIMESTAMP:
        case DPI_ORACLE_TYPE_TIMESTAMP_TZ:
        case DPI_ORACLE_TYPE_TIMESTAMP_LTZ:
            return Type::DateTime;
        default:
            if (is_text_type(info.oracleTypeNum))
                return Type::Text;
            if (is_binary_type(info.oracleTypeNum))
                return Type::Binary;
            unsupported(info, info.defaultNativeTypeNum);
    }
}

Value number_from_text(std::string_view text, bool whole_numbers) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Text with a point or exponent goes straight to the double parse; an integer too large for
    // int64, such as one of 20 digits, fails from_chars and also falls through to it.
    if (whole_numbers && text.find_first_of(".eE") == std::string_view::npos) {
        std::int64_t i = 0;
        auto [p, ec] = std::from_chars(first, last, i);
        if (ec == std::errc() && p == last)
            return Value(i);
    }
    double d = 0;
    auto [p, ec] = std::from_chars(first, last, d);
    if (ec != std::errc() || p != last)
        throw DatabaseError("Oracle returned a number that cannot be read: '" + std::string(text) +
                            "'");
    return Value(d);
}

DateTime from_timestamp(const dpiTimestamp& ts) {
    return DateTime{ts.year,
                    ts.month,
                    ts.day,
                    ts.hour,
                    ts.minute,
                    ts.second,
                    static_cast<int>(ts.fsecond / 1'000'000)};
}

dpiTimestamp to_timestamp(const DateTime& dt) {
    // Validity is checked before the narrowing casts below, which would otherwise wrap
    // out-of-range fields without notice.
    if (!dt.valid())
        throw DatabaseError("invalid date " + std::to_string(dt.year) + "-" +
                            std::to_string(dt.month) + "-" + std::to_string(dt.day));
    dpiTimestamp ts{};
    ts.year = static_cast<int16_t>(dt.year);
    ts.month = static_cast<uint8_t>(dt.month);
    ts.day = static_cast<uint8_t>(dt.day);
    ts.hour = static_cast<uint8_t>(dt.hour);
    ts.minute = static_cast<uint8_t>(dt.minute);
    ts.second = static_cast<uint8_t>(dt.second);
    ts.fsecond = static_cast<uint32_t>(dt.millisecond) * 1'000'000u;
    return ts;
}

std::string number_to_text(double value) {
    if (!std::isfinite(value))
        throw DatabaseError("cannot store a non-finite number in Oracle");
    char buffer[400];
    // Shortest text that reads back as the same double, without an exponent
    // (ODPI-C's number parser takes plain decimals).
    auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        throw DatabaseError("cannot convert number for Oracle");
    return std::string(buffer, p);
}

Value to_value(dpiNativeTypeNum native, const dpiData& data, const dpiDataTypeInfo& info) {
    if (data.isNull)
        return Value();
    const dpiDataBuffer& v = data.value;
    switch (native) {
        case DPI_NATIVE_TYPE_INT64:
            return Value(v.asInt64);
        case DPI_NATIVE_TYPE_UINT64:
            // Values above INT64_MAX become doubles, which keep only about 16 significant digits.
            if (v.asUint64 <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return Value(static_cast<std::int64_t>(v.asUint64));
            return Value(static_cast<double>(v.asUint64));
        case DPI_NATIVE_TYPE_FLOAT:
            return Value(static_cast<double>(v.asFloat));
        case DPI_NATIVE_TYPE_DOUBLE:
            return Value(v.asDouble);
        case DPI_NATIVE_TYPE_BOOLEAN:
            return Value(v.asBoolean ? 1 : 0);
        case DPI_NATIVE_TYPE_TIMESTAMP:
            return Value(from_timestamp(v.asTimestamp));
        case DPI_NATIVE_TYPE_BYTES: {
            // A null pointer is replaced by an empty literal, so the view is never built from
            // null.
            std::string_view bytes(v.asBytes.ptr ? v.asBytes.ptr : "", v.asBytes.length);
            if (info.oracleTypeNum == DPI_ORACLE_TYPE_NUMBER)
                return number_from_text(bytes, holds_whole_numbers(info));
            if (is_binary_type(info.oracleTypeNum)) {
                // An empty RAW or BLOB reads as NULL, like empty text below.
                if (bytes.empty())
                    return Value();
                return Value(Blob(bytes.begin(), bytes.end()));
            }
            if (is_text_type(info.oracleTypeNum)) {
                // Oracle has no empty text: '' is NULL (an empty CLOB reads the same).
                if (bytes.empty())
                    return Value();
                return Value(std::string(bytes));
            }
            unsupported(info, native);
        }
        default:
            unsupported(info, native);
    }
}

// Worked example: one CLOB column counts 65536 bytes, so 1048576 / 65536 gives 16 rows; with
// max_rows 5 that drops to 6, one more than the limit, so the caller can see that the query went
// past it.
std::uint32_t fetch_array_size(const std::vector<dpiDataTypeInfo>& columns, std::size_t max_rows) {
    // Rows of a select list of short columns; about 1 MB of buffers per
    // query for wide ones.
    constexpr std::uint64_t kMaxRows = 100;
    constexpr std::uint64_t kBudget = 1 << 20;
    // A LOB (or LONG) is fetched whole; its buffer grows with the longest
    // value, so it is counted as a long one.
    constexpr std::uint64_t kLobBytes = 64 * 1024;
    std::uint64_t row_bytes = 0;
    for (const auto& c : columns) {
        switch (c.oracleTypeNum) {
            case DPI_ORACLE_TYPE_CLOB:
            case DPI_ORACLE_TYPE_NCLOB:
            case DPI_ORACLE_TYPE_BLOB:
            case DPI_ORACLE_TYPE_LONG_VARCHAR:
            case DPI_ORACLE_TYPE_LONG_NVARCHAR:
            case DPI_ORACLE_TYPE_LONG_RAW:
                row_bytes += kLobBytes;
                break;
            default:
                // Columns are counted by their client buffer size, with 22 bytes as the floor.
                row_bytes += std::max<std::uint32_t>(c.clientSizeInBytes, 22);
        }
    }
    // An empty select list gets the full 100. The clamp keeps at least one row when a single row
    // exceeds the budget; two columns of 4000 client bytes (8000 a row) give 131, cut to 100.
    std::uint64_t rows =
        row_bytes == 0 ? kMaxRows : std::clamp<std::uint64_t>(kBudget / row_bytes, 1, kMaxRows);
    if (max_rows > 0)
        rows = std::min<std::uint64_t>(rows, static_cast<std::uint64_t>(max_rows) + 1);
    return static_cast<std::uint32_t>(rows);
}

}  // namespace dero::db::oracle
