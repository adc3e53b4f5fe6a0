/*
 * Checks the bind plans the Oracle layer builds from values. statement_bind picks the Oracle and
 * native type from the value alone. parameter_bind follows a procedure's declared type and
 * direction. assign_binds maps each placeholder to the index of the bind that fills it. A plan
 * carries the type pair, a null flag, bytes or integer, boolean and timestamp fields, and a buffer
 * size.
 */
#include "db/oracle/bind_values.hpp"

#include <gtest/gtest.h>

#include <string>

#include "db/error.hpp"

namespace dero::db::oracle {
namespace {

// Builds text of n two-byte characters, so its byte length is 2n. For example, 3000 characters
// make 6000 bytes: over 4000 but under 32767, which the table expects to stay VARCHAR.
std::string accented(std::size_t characters) {
    std::string text;
    for (std::size_t i = 0; i < characters; ++i)
        text += "\xc3\xa7";  // ç, two bytes in UTF-8
    return text;
}

TEST(OracleBinds, StatementValuesChooseTheirOracleType) {
    struct Case {
        const char* what;
        Value value;
        dpiOracleTypeNum oracle_type;
        dpiNativeTypeNum native_type;
        bool is_null;
        std::string bytes;
    };
    // Empty text and an empty Blob both bind as NULL, like a null Value. The text cutoff counts
    // bytes, not characters: 32767 is the last VARCHAR length and 32768 the first LONG_VARCHAR.
    const Case cases[] = {
        {"null", Value(), DPI_ORACLE_TYPE_VARCHAR, DPI_NATIVE_TYPE_BYTES, true, ""},
        {"empty text is NULL", Value(""), DPI_ORACLE_TYPE_VARCHAR, DPI_NATIVE_TYPE_BYTES, true, ""},
        {"text", Value("abc"), DPI_ORACLE_TYPE_VARCHAR, DPI_NATIVE_TYPE_BYTES, false, "abc"},
        {"integer", Value(7), DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_INT64, false, ""},
        // Decimals are NUMBER text, never BINARY_DOUBLE: 0.1 stays 0.1.
        {"decimal", Value(0.1), DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_BYTES, false, "0.1"},
        {"date", Value(DateTime{2024, 1, 2, 3, 4, 5, 0}), DPI_ORACLE_TYPE_DATE,
         DPI_NATIVE_TYPE_TIMESTAMP, false, ""},
        // DATE, so that an index on a DATE column keeps serving.
        {"date with milliseconds", Value(DateTime{2024, 1, 2, 3, 4, 5, 6}), DPI_ORACLE_TYPE_DATE,
         DPI_NATIVE_TYPE_TIMESTAMP, false, ""},
        {"bytes", Value(Blob{1, 2}), DPI_ORACLE_TYPE_RAW, DPI_NATIVE_TYPE_BYTES, false, "\x01\x02"},
        {"no bytes", Value(Blob{}), DPI_ORACLE_TYPE_RAW, DPI_NATIVE_TYPE_BYTES, true, ""},
        // VARCHAR up to the longest extended VARCHAR2 (a LONG bind is refused
        // by VARCHAR2 columns), LONG above.
        {"4,001 bytes", Value(std::string(4001, 'x')), DPI_ORACLE_TYPE_VARCHAR,
         DPI_NATIVE_TYPE_BYTES, false, std::string(4001, 'x')},
        {"3,000 accented characters", Value(accented(3000)), DPI_ORACLE_TYPE_VARCHAR,
         DPI_NATIVE_TYPE_BYTES, false, accented(3000)},
        {"32,767 bytes", Value(std::string(32767, 'x')), DPI_ORACLE_TYPE_VARCHAR,
         DPI_NATIVE_TYPE_BYTES, false, std::string(32767, 'x')},
        {"32,768 bytes", Value(std::string(32768, 'x')), DPI_ORACLE_TYPE_LONG_VARCHAR,
         DPI_NATIVE_TYPE_BYTES, false, std::string(32768, 'x')},
        {"long bytes", Value(Blob(2001, 7)), DPI_ORACLE_TYPE_LONG_RAW, DPI_NATIVE_TYPE_BYTES, false,
         std::string(2001, '\x07')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto plan = statement_bind(c.value);
        EXPECT_EQ(plan.oracle_type, c.oracle_type);
        EXPECT_EQ(plan.native_type, c.native_type);
        EXPECT_EQ(plan.is_null, c.is_null);
        EXPECT_EQ(plan.bytes, c.bytes);
        // Only VARCHAR and RAW plans are size-checked. The buffer must hold every byte and is at
        // least 1, even for NULL or empty values.
        if (c.oracle_type == DPI_ORACLE_TYPE_VARCHAR || c.oracle_type == DPI_ORACLE_TYPE_RAW) {
            EXPECT_GE(plan.size, std::max<std::size_t>(plan.bytes.size(), 1));
        }
    }
    EXPECT_EQ(statement_bind(Value(-9)).integer, -9);
    // 6 milliseconds become 6,000,000 in the nanosecond fsecond field.
    EXPECT_EQ(statement_bind(Value(DateTime{2024, 1, 2, 3, 4, 5, 6})).timestamp.fsecond,
              6'000'000u);
    EXPECT_THROW(statement_bind(Value(DateTime{2024, 13, 1, 0, 0, 0, 0})), DatabaseError);
}

TEST(OracleBinds, ProcedureArgumentsFollowTheDeclaredType) {
    auto param = [](const char* type, Direction d) {
        return ProcedureParameter{0, "V_X", type, d};
    };
    // Client decimals arrive as regional text and reach a NUMBER exactly.
    auto n = parameter_bind(param("NUMBER", Direction::In), Value("12,5"));
    EXPECT_EQ(n.oracle_type, DPI_ORACLE_TYPE_NUMBER);
    // The regional comma in "12,5" is turned into the point that NUMBER text needs.
    EXPECT_EQ(n.bytes, "12.5");
    EXPECT_EQ(parameter_bind(param("NUMBER", Direction::In), Value("98765432109876543")).bytes,
              "98765432109876543");
    // ALL_ARGUMENTS spells PL/SQL types its own way.
    for (const char* type : {"PLS_INTEGER", "PL/SQL PLS INTEGER", "BINARY_INTEGER", "FLOAT"}) {
        SCOPED_TRACE(type);
        // Every spelling here, FLOAT included, binds the integer as NUMBER text "3".
        auto plan = parameter_bind(param(type, Direction::In), Value(3));
        EXPECT_EQ(plan.oracle_type, DPI_ORACLE_TYPE_NUMBER);
        EXPECT_EQ(plan.bytes, "3");
    }
    EXPECT_EQ(parameter_bind(param("LONG RAW", Direction::In), Value(Blob{1})).oracle_type,
              DPI_ORACLE_TYPE_LONG_RAW);
    // As with statement binds, empty text sent to a NUMBER is NULL, while text that is not a
    // number throws.
    EXPECT_TRUE(parameter_bind(param("NUMBER", Direction::In), Value("")).is_null);
    EXPECT_THROW(parameter_bind(param("NUMBER", Direction::In), Value("abc")), DatabaseError);

    // OUT text gets room for any PL/SQL VARCHAR2; an OUT-only parameter sends nothing.
    auto out = parameter_bind(param("VARCHAR2", Direction::Out), Value("ignored"));
    // An OUT parameter ignores the value given and binds NULL with a buffer of kMaxPlainBind; IN
    // OUT keeps its value and gets the same size.
    EXPECT_TRUE(out.is_null);
    EXPECT_EQ(out.size, kMaxPlainBind);
    auto inout = parameter_bind(param("VARCHAR2", Direction::InOut), Value("hi"));
    EXPECT_EQ(inout.bytes, "hi");
    EXPECT_EQ(inout.size, kMaxPlainBind);
    // A double bound to text goes through the regional conversion, so 2.5 reaches VARCHAR2 as
    // "2,5".
    auto in = parameter_bind(param("VARCHAR2", Direction::In), Value(2.5));
    EXPECT_EQ(in.bytes, "2,5");  // as the regional text conversion gives it
    EXPECT_EQ(parameter_bind(param("NVARCHAR2", Direction::In), Value("x")).oracle_type,
              DPI_ORACLE_TYPE_NVARCHAR);

    // Date text is read day first, as 31/12/2023 shows, and fills the timestamp fields.
    auto date = parameter_bind(param("DATE", Direction::In), Value("31/12/2023 10:20:30"));
    EXPECT_EQ(date.oracle_type, DPI_ORACLE_TYPE_DATE);
    EXPECT_EQ(date.timestamp.year, 2023);
    EXPECT_EQ(date.timestamp.second, 30);
    EXPECT_EQ(parameter_bind(param("TIMESTAMP(6)", Direction::Out), Value()).oracle_type,
              DPI_ORACLE_TYPE_TIMESTAMP);

    // CLOB and BLOB arguments travel as LONG_VARCHAR and LONG_RAW, with their bytes passed as they
    // are.
    EXPECT_EQ(parameter_bind(param("CLOB", Direction::In), Value("x")).oracle_type,
              DPI_ORACLE_TYPE_LONG_VARCHAR);
    auto blob = parameter_bind(param("BLOB", Direction::In), Value(Blob{1}));
    EXPECT_EQ(blob.oracle_type, DPI_ORACLE_TYPE_LONG_RAW);
    EXPECT_EQ(blob.bytes, "\x01");
    auto flag = parameter_bind(param("PL/SQL BOOLEAN", Direction::In), Value(1));
    EXPECT_EQ(flag.oracle_type, DPI_ORACLE_TYPE_BOOLEAN);
    EXPECT_TRUE(flag.boolean);

    // Cursor, collection, record and object types cannot be bound and throw.
    for (const char* type : {"REF CURSOR", "TABLE", "PL/SQL RECORD", "OBJECT"}) {
        SCOPED_TRACE(type);
        EXPECT_THROW(parameter_bind(param(type, Direction::In), Value()), DatabaseError);
    }
}

TEST(OracleBinds, PlaceholdersTakeNamedValuesThenPositionalOnes) {
    // expected holds, for each placeholder in order, the index into binds of the value that fills
    // it.
    struct Case {
        const char* what;
        std::vector<std::string> placeholders;  // unique, as Oracle lists them
        Binds binds;
        std::vector<std::size_t> expected;
    };
    // Named binds match in any letter case and with an optional colon, and positional binds then
    // fill the remaining placeholders in order. In "mixed", B takes index 1 by name, A takes 0 and
    // C takes 2. A named value with no placeholder is ignored.
    const Case cases[] = {
        {"by name, any case", {"CD", "NO"}, {{"no", "x"}, {"Cd", 1}}, {1, 0}},
        {"colon prefix", {"NO"}, {{":NO", "x"}}, {0}},
        {"by position", {"LO", "HI"}, {{"", 1}, {"", 2}}, {0, 1}},
        {"numbered placeholders", {"1", "2"}, {{"", "a"}, {"", "b"}}, {0, 1}},
        {"mixed", {"A", "B", "C"}, {{"", 1}, {"B", 2}, {"", 3}}, {0, 1, 2}},
        {"named value left over", {"A"}, {{"A", 1}, {"UNUSED", 2}}, {0}},
        {"nothing to bind", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(assign_binds(c.placeholders, c.binds), c.expected);
    }
    // Errors: a placeholder nothing fills, too few or too many positional values, and a positional
    // value with no placeholder at all.
    EXPECT_THROW(assign_binds({"MISSING"}, {}), DatabaseError);
    EXPECT_THROW(assign_binds({"A", "B"}, {{"", 1}}), DatabaseError);
    EXPECT_THROW(assign_binds({"A"}, {{"", 1}, {"", 2}}), DatabaseError);
    EXPECT_THROW(assign_binds({}, {{"", 1}}), DatabaseError);
}

}  // namespace
}  // namespace dero::db::oracle
