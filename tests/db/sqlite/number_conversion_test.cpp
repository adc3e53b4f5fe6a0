// Texts read as numbers with the session's NLS_NUMERIC_CHARACTERS = ',.':
// what Oracle holds and what it refuses with ORA-01722, through TO_NUMBER and
// every implicit conversion (comparison, arithmetic, aggregates, values
// stored into NUMBER columns).

#include "translator_fixture.hpp"

namespace dero::db::sqlite::test {
namespace {

class NumberConversionTest : public TranslatorTest {
  protected:
    NumberConversionTest() {
        exec("CREATE TABLE N (V NUMBER, T VARCHAR2(40))");
        exec("INSERT INTO N (V, T) VALUES (12.5, 'doze')");
    }
};

constexpr const char* kInvalid = "ORA-01722: invalid number";

// Each text once: the number Oracle reads, or its refusal.
struct Held {
    const char* text;
    const char* number;  // as SQLite renders it; nullptr when refused; "<null>"
};

const Held kTexts[] = {
    {"12,5", "12.5"},     {"  -12,5  ", "-12.5"}, {"+7", "7"},       {",5", "0.5"},
    {"5,", "5"},          {"1,5e3", "1500"},      {"2E-2", "0.02"},  {"-0", "0"},
    {"", "<null>"},       {"12.5", nullptr},  // the point is the group separator
    {"1.234,5", nullptr}, {"1,2,3", nullptr},     {"12 5", nullptr}, {"- 5", nullptr},
    {"abc", nullptr},     {"1e", nullptr},        {",", nullptr},    {"+", nullptr},
    {"0x10", nullptr},    {"R$ 5", nullptr},
};

TEST_F(NumberConversionTest, EveryImplicitConversionHoldsWhatOracleHolds) {
    // The same text through each conversion Oracle applies to it.
    const std::pair<const char*, const char*> forms[] = {
        {"TO_NUMBER", "SELECT TO_NUMBER(:T) V FROM DUAL"},
        {"arithmetic", "SELECT :T + 0 V FROM DUAL"},
        {"sign", "SELECT -(:T) * -1 V FROM DUAL"},
        {"aggregate", "SELECT SUM(X) V FROM (SELECT :T X FROM DUAL)"},
    };
    for (const auto& held : kTexts) {
        for (const auto& [form, sql] : forms) {
            SCOPED_TRACE(std::string(form) + " of '" + held.text + "'");
            Binds binds{{"T", Value(std::string(held.text))}};
            if (held.number) {
                EXPECT_EQ(value(sql, binds), held.number) << last_.sql;
            } else {
                EXPECT_EQ(error_of(sql, binds), kInvalid) << last_.sql;
            }
        }
    }
}

TEST_F(NumberConversionTest, TextsComparedWithNumbersAndStoredInNumberColumns) {
    // A text literal compared with a number column is read as a number.
    EXPECT_EQ(value("SELECT COUNT(*) FROM N WHERE V = '12,5'"), "1");
    EXPECT_EQ(error_of("SELECT COUNT(*) FROM N WHERE V = '12.5'"), kInvalid);
    EXPECT_EQ(error_of("SELECT COUNT(*) FROM N WHERE V IN ('1', '12.5')"), kInvalid);
    EXPECT_EQ(error_of("SELECT COUNT(*) FROM N WHERE V BETWEEN '1' AND '1.5'"), kInvalid);
    // A text column compared with a number reads each row's text.
    EXPECT_EQ(error_of("SELECT COUNT(*) FROM N WHERE T = 1"), kInvalid);

    // Stored values: VALUES, a bind, UPDATE and INSERT ... SELECT.
    EXPECT_EQ(error_of("INSERT INTO N (V) VALUES ('3.5')"), kInvalid);
    EXPECT_EQ(error_of("INSERT INTO N (V) VALUES (:V)", {{"V", Value(std::string("3.5"))}}),
              kInvalid);
    EXPECT_EQ(error_of("UPDATE N SET V = '3.5'"), kInvalid);
    EXPECT_EQ(error_of("INSERT INTO N (V, T) SELECT T, T FROM N"), kInvalid);
    exec("INSERT INTO N (V) VALUES ('3,5')");
    exec("INSERT INTO N (V, T) SELECT '4,5', 'x' FROM DUAL");
    exec("UPDATE N SET V = ' 7 ' WHERE T = 'doze'");
    EXPECT_EQ(rows("SELECT V FROM N ORDER BY V"), (Rows{{"3.5"}, {"4.5"}, {"7"}}));
    // Nothing was written by the refused statements.
    EXPECT_EQ(value("SELECT COUNT(*) FROM N"), "3");
}

TEST_F(NumberConversionTest, FormatModelsReadWhatTheyDescribe) {
    const Held cases[] = {
        {"1.234,56|9G999D99", "1234.56"},
        {"1234,5|9999D99", "1234.5"},
        {"-1.234|9G999", "-1234"},
        {"1,234.56|9,999.99", "1234.56"},
        {"R$1.234,00|L9G999D99", "1234"},
        {"12-|99MI", "-12"},
        {"+12|S99", "12"},
        {"12345|9G999", nullptr},      // more digits than places
        {"1,234|9G999D99", nullptr},   // the comma is the decimal there: 3 places for 2
        {"1.234,5|9999D99", nullptr},  // a group separator the model lacks
        {"12a|999", nullptr},
        {"12|S99", nullptr},  // S wants a sign
    };
    for (const auto& c : cases) {
        const std::string both = c.text;
        const auto bar = both.find('|');
        const std::string text = both.substr(0, bar);
        const std::string mask = both.substr(bar + 1);
        SCOPED_TRACE(text + " with " + mask);
        const std::string sql = "SELECT TO_NUMBER(:T, :M) V FROM DUAL";
        Binds binds{{"T", Value(text)}, {"M", Value(mask)}};
        if (c.number) {
            EXPECT_EQ(value(sql, binds), c.number);
        } else {
            EXPECT_EQ(error_of(sql, binds), kInvalid);
        }
    }
}

}  // namespace
}  // namespace dero::db::sqlite::test
