/*
 * Checks the conversions between ODPI-C data and the driver's Value. to_value is driven by the
 * native type and the column's type info, column_type maps Oracle column types, and
 * number_to_text, to_timestamp and from_timestamp convert numbers and dates. fetch_array_size
 * picks a fetch batch size from the select list. The helpers type_info and BytesData build the
 * ODPI-C structures these functions take, with BytesData keeping the bytes alive for as long as it
 * exists.
 */
#include "db/oracle/values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "db/error.hpp"

namespace dero::db::oracle {
namespace {

// Only the type, precision and scale are set; every other field stays zero.
dpiDataTypeInfo type_info(dpiOracleTypeNum type, int16_t precision = 0, int8_t scale = 0) {
    dpiDataTypeInfo info{};
    info.oracleTypeNum = type;
    info.precision = precision;
    info.scale = scale;
    return info;
}

// Paired with precision 0 in the cases below, where the column declares no precision.
constexpr int8_t kNoScale = -127;

// A value as ODPI-C hands it over for a column fetched as bytes.
struct BytesData {
    // data points into this object's own `text`, so a BytesData must be used where it was built. A
    // copy would still point at the original's string. `this->` is needed because the parameter
    // hides the member.
    explicit BytesData(std::string text) : text(std::move(text)) {
        data.isNull = 0;
        data.value.asBytes.ptr = this->text.data();
        data.value.asBytes.length = static_cast<uint32_t>(this->text.size());
        data.value.asBytes.encoding = "UTF-8";
    }
    std::string text;
    dpiData data{};
};

// Traced from the cases: NUMBER(10,0) and NUMBER(5,-2) give integers (1200). With no declared
// precision, "15" gives an integer and "2.5" a double. NUMBER(12,2) and the binary-precision FLOAT
// give doubles even for whole amounts (10.0, 3.0). A whole value beyond int64 becomes the nearest
// double, while int64's maximum stays an exact integer. A comma as decimal mark throws.
TEST(OracleValues, NumbersFetchedAsTextBecomeIntegersOnlyForWholeNumberColumns) {
    struct Case {
        const char* text;
        dpiDataTypeInfo info;
        Value expected;
    };
    const Case cases[] = {
        {"42", type_info(DPI_ORACLE_TYPE_NUMBER, 10, 0), Value(42)},
        {"-7", type_info(DPI_ORACLE_TYPE_NUMBER, 10, 0), Value(-7)},
        // COUNT(*), sequence values, expressions: no declared precision.
        {"15", type_info(DPI_ORACLE_TYPE_NUMBER, 0, kNoScale), Value(15)},
        {"2.5", type_info(DPI_ORACLE_TYPE_NUMBER, 0, kNoScale), Value(2.5)},
        {"-0.25", type_info(DPI_ORACLE_TYPE_NUMBER, 0, kNoScale), Value(-0.25)},
        // A money column keeps a whole amount as a decimal.
        {"10", type_info(DPI_ORACLE_TYPE_NUMBER, 12, 2), Value(10.0)},
        {"1234.5", type_info(DPI_ORACLE_TYPE_NUMBER, 12, 2), Value(1234.5)},
        // FLOAT(126) is a NUMBER with a binary precision and no scale.
        {"3", type_info(DPI_ORACLE_TYPE_NUMBER, 126, kNoScale), Value(3.0)},
        {"1200", type_info(DPI_ORACLE_TYPE_NUMBER, 5, -2), Value(1200)},
        // Whole but beyond 64 bits: the nearest double.
        {"123456789012345678901234", type_info(DPI_ORACLE_TYPE_NUMBER, 38, 0),
         Value(123456789012345678901234.0)},
        {"9223372036854775807", type_info(DPI_ORACLE_TYPE_NUMBER, 19, 0),
         Value(std::numeric_limits<std::int64_t>::max())},
        {"0.0000001", type_info(DPI_ORACLE_TYPE_NUMBER, 0, kNoScale), Value(1e-7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BytesData d(c.text);
        EXPECT_EQ(to_value(DPI_NATIVE_TYPE_BYTES, d.data, c.info), c.expected);
    }
    BytesData garbage("12,5");
    EXPECT_THROW(to_value(DPI_NATIVE_TYPE_BYTES, garbage.data, type_info(DPI_ORACLE_TYPE_NUMBER)),
                 DatabaseError);
}

// VARCHAR and CLOB become the same text, bytes unchanged. CHAR keeps its trailing spaces. BLOB and
// RAW become a Blob of the same bytes. An empty CLOB reads as NULL. isNull gives NULL whatever the
// native type.
TEST(OracleValues, TextsBytesAndNulls) {
    BytesData text("Caf\xc3\xa9 'forte'");
    EXPECT_EQ(to_value(DPI_NATIVE_TYPE_BYTES, text.data, type_info(DPI_ORACLE_TYPE_VARCHAR)),
              Value("Caf\xc3\xa9 'forte'"));
    // A CLOB read whole as text, a CHAR keeps its padding.
    EXPECT_EQ(to_value(DPI_NATIVE_TYPE_BYTES, text.data, type_info(DPI_ORACLE_TYPE_CLOB)),
              Value("Caf\xc3\xa9 'forte'"));
    BytesData padded("AB   ");
    EXPECT_EQ(to_value(DPI_NATIVE_TYPE_BYTES, padded.data, type_info(DPI_ORACLE_TYPE_CHAR)),
              Value("AB   "));

    // The length is given explicitly so that the leading zero byte is kept in the string.
    BytesData raw(std::string("\x00\xff\x10", 3));
    EXPECT_EQ(to_value(DPI_NATIVE_TYPE_BYTES, raw.data, type_info(DPI_ORACLE_TYPE_BLOB)),
              Value(Blob{0x00, 0xff, 0x10}));
    EXPECT_EQ(to_value(DPI_NATIVE_TYPE_BYTES, raw.data, type_info(DPI_ORACLE_TYPE_RAW)),
              Value(Blob{0x00, 0xff, 0x10}));

    // Oracle has no empty text: an empty CLOB reads as NULL like ''.
    BytesData empty("");
    EXPECT_TRUE(
        to_value(DPI_NATIVE_TYPE_BYTES, empty.data, type_info(DPI_ORACLE_TYPE_CLOB)).is_null());

    dpiData null{};
    null.isNull = 1;
    for (auto native : {DPI_NATIVE_TYPE_BYTES, DPI_NATIVE_TYPE_INT64, DPI_NATIVE_TYPE_TIMESTAMP})
        EXPECT_TRUE(to_value(native, null, type_info(DPI_ORACLE_TYPE_NUMBER)).is_null());
}

// An int64 converts directly. The largest uint64 does not fit an int64 and comes back as
// Type::Number. A boolean true reads as 1. The timestamp's fraction of 250'000'000 ns becomes 250
// ms. A LOB locator native type throws.
TEST(OracleValues, NativeNumbersDatesAndBooleans) {
    dpiData d{};
    d.value.asInt64 = -12;
    EXPECT_EQ(to_value(DPI_NATIVE_TYPE_INT64, d, type_info(DPI_ORACLE_TYPE_NATIVE_INT)),
              Value(-12));
    d.value.asUint64 = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(to_value(DPI_NATIVE_TYPE_UINT64, d, type_info(DPI_ORACLE_TYPE_NATIVE_UINT)).type(),
              Type::Number);
    d.value.asDouble = 0.5;
    EXPECT_EQ(to_value(DPI_NATIVE_TYPE_DOUBLE, d, type_info(DPI_ORACLE_TYPE_NATIVE_DOUBLE)),
              Value(0.5));
    d.value.asBoolean = 1;
    EXPECT_EQ(to_value(DPI_NATIVE_TYPE_BOOLEAN, d, type_info(DPI_ORACLE_TYPE_BOOLEAN)), Value(1));

    d.value.asTimestamp = dpiTimestamp{2024, 2, 29, 13, 5, 9, 250'000'000, 0, 0};
    EXPECT_EQ(to_value(DPI_NATIVE_TYPE_TIMESTAMP, d, type_info(DPI_ORACLE_TYPE_TIMESTAMP)),
              Value(DateTime{2024, 2, 29, 13, 5, 9, 250}));

    // Locators and objects are never fetched by this driver.
    EXPECT_THROW(to_value(DPI_NATIVE_TYPE_LOB, d, type_info(DPI_ORACLE_TYPE_BLOB)), DatabaseError);
}

// NUMBER is Integer only with a declared precision and scale 0. Scaled, unprecise or
// binary-precision numbers are Number. The types listed after the table throw.
TEST(OracleValues, ColumnTypes) {
    struct Case {
        dpiDataTypeInfo info;
        Type expected;
    };
    const Case cases[] = {
        {type_info(DPI_ORACLE_TYPE_NUMBER, 10, 0), Type::Integer},
        {type_info(DPI_ORACLE_TYPE_NUMBER, 12, 2), Type::Number},
        {type_info(DPI_ORACLE_TYPE_NUMBER, 0, kNoScale), Type::Number},
        {type_info(DPI_ORACLE_TYPE_NUMBER, 126, kNoScale), Type::Number},
        {type_info(DPI_ORACLE_TYPE_NATIVE_DOUBLE), Type::Number},
        {type_info(DPI_ORACLE_TYPE_VARCHAR), Type::Text},
        {type_info(DPI_ORACLE_TYPE_NCHAR), Type::Text},
        {type_info(DPI_ORACLE_TYPE_CLOB), Type::Text},
        {type_info(DPI_ORACLE_TYPE_ROWID), Type::Text},
        {type_info(DPI_ORACLE_TYPE_DATE), Type::DateTime},
        {type_info(DPI_ORACLE_TYPE_TIMESTAMP_TZ), Type::DateTime},
        {type_info(DPI_ORACLE_TYPE_BLOB), Type::Binary},
        {type_info(DPI_ORACLE_TYPE_RAW), Type::Binary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info.oracleTypeNum);
        EXPECT_EQ(column_type(c.info), c.expected);
    }
    for (auto unsupported : {DPI_ORACLE_TYPE_OBJECT, DPI_ORACLE_TYPE_INTERVAL_DS,
                             DPI_ORACLE_TYPE_STMT, DPI_ORACLE_TYPE_BFILE, DPI_ORACLE_TYPE_JSON}) {
        SCOPED_TRACE(unsupported);
        EXPECT_THROW(column_type(type_info(unsupported)), DatabaseError);
    }
}

// The text is plain decimal with no exponent: 1e6 gives "1000000" and 1e-7 gives "0.0000001". NaN
// and infinity have no such text and throw.
TEST(OracleValues, NumbersTravelAsExactDecimalText) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.1, "0.1"},        {-2.5, "-2.5"}, {1e6, "1000000"},
        {1e-7, "0.0000001"}, {0.0, "0"},     {1234.56, "1234.56"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_to_text(c.value), c.text);
    }
    EXPECT_THROW(number_to_text(std::nan("")), DatabaseError);
    EXPECT_THROW(number_to_text(std::numeric_limits<double>::infinity()), DatabaseError);
}

// 999 ms goes out as a fraction of 999'000'000 ns and comes back equal. 29 February of a non-leap
// year throws.
TEST(OracleValues, DatesRoundTripThroughOracleTimestamps) {
    const DateTime dt{1999, 12, 31, 23, 59, 58, 999};
    const dpiTimestamp ts = to_timestamp(dt);
    EXPECT_EQ(ts.year, 1999);
    EXPECT_EQ(ts.fsecond, 999'000'000u);
    EXPECT_EQ(from_timestamp(ts), dt);
    EXPECT_THROW(to_timestamp(DateTime{2023, 2, 29, 0, 0, 0, 0}), DatabaseError);
}

// Traced from the cases: 100 rows when the select list is unknown or narrow; 65 rows with one
// 16000-byte column; 16 rows with four of them; 15 rows with one LOB; 1 row with twenty LOBs. A
// bound of 10 rows gives 11, while a bound of 5000, above the default, leaves 100.
TEST(OracleFetchArraySize, FollowsTheWidthOfTheSelectList) {
    auto column = [](dpiOracleTypeNum type, std::uint32_t bytes) {
        dpiDataTypeInfo info{};
        info.oracleTypeNum = type;
        info.clientSizeInBytes = bytes;
        return info;
    };
    const auto number = column(DPI_ORACLE_TYPE_NUMBER, 22);
    const auto code = column(DPI_ORACLE_TYPE_VARCHAR, 80);
    const auto wide = column(DPI_ORACLE_TYPE_VARCHAR, 16000);  // VARCHAR2(4000) in UTF-8
    const auto clob = column(DPI_ORACLE_TYPE_CLOB, 0);
    struct Case {
        const char* what;
        std::vector<dpiDataTypeInfo> columns;
        std::size_t max_rows;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"before the select list is known", {}, 0, 100},
        {"short columns", {number, code, code}, 0, 100},
        {"one VARCHAR2(4000)", {number, wide}, 0, 65},
        {"four VARCHAR2(4000)", {wide, wide, wide, wide}, 0, 16},
        {"a LOB", {number, clob}, 0, 15},
        {"many LOBs", std::vector<dpiDataTypeInfo>(20, clob), 0, 1},
        {"a bounded query", {number, code}, 10, 11},
        {"a bound above the default", {number}, 5000, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fetch_array_size(c.columns, c.max_rows), c.expected) << c.what;
}

}  // namespace
}  // namespace dero::db::oracle
