// The generator is deterministic, and the pure calculations behind the
// utility routines.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/factory/open_connection.hpp"
#include "demo/database.hpp"
#include "demo/routines/arithmetic.hpp"
#include "support/temp_dir.hpp"

namespace {

// Every row of a few tables, as text, in key order.
std::string dump(const std::filesystem::path& folder) {
    // Every value of every row is joined by '|' with a newline per row, so two databases compare
    // equal only if these tables hold the same rows in key order.
    auto c = dero::db::open_connection({"sqlite:" + (folder / "demo.db").string(), "", "", folder});
    std::string text;
    for (const char* sql :
         {"SELECT * FROM CLIENTE ORDER BY CD_CLIENTE", "SELECT * FROM ENDERECO ORDER BY NREG",
          "SELECT * FROM PRODUTO ORDER BY CD_PRODUTO",
          "SELECT * FROM PECAS_ORCAMENTO ORDER BY NREG",
          "SELECT * FROM LOGISTICA ORDER BY CD_LOGISTICA",
          "SELECT * FROM APRO_SERV_ORC ORDER BY CD_SERV_APRO_ORC"}) {
        for (const auto& row : c->query(sql).rows) {
            for (const auto& value : row)
                text += value.to_text() + "|";
            text += "\n";
        }
    }
    return text;
}

// Each run writes to its own subfolder of the temp directory. today is fixed, so any date the
// generator derives from it does not change with the day the test runs.
std::string generate(const dero::test::TempDir& dir, const char* name, std::uint64_t seed) {
    const auto folder = dir.path() / name;
    std::filesystem::create_directories(folder);
    dero::demo::GeneratorOptions options;
    options.seed = seed;
    options.scale = 30;
    options.today = dero::DateTime::date(2026, 3, 15);
    dero::demo::create_database(folder / "demo.db", folder, options);
    return dump(folder);
}

// The same seed must reproduce the text exactly, and another seed must change it. The size check
// ensures the comparison covers real data rather than empty tables.
TEST(DemoGenerator, SameSeedSameRowsOtherSeedOtherRows) {
    dero::test::TempDir dir;
    const auto first = generate(dir, "a", 7);
    EXPECT_EQ(generate(dir, "b", 7), first);
    EXPECT_NE(generate(dir, "c", 8), first);
    EXPECT_GT(first.size(), 1000u);
}

// These cases show that a digit before an exact half decides the result. 2.675 keeps odd 7 and
// rounds up to 2.68, while 0.125 keeps even 2 and rounds down to 0.12.
TEST(DemoRoutines, AbntRounding) {
    struct Case {
        double value;
        int places;
        double expected;
    } cases[] = {
        {2.674, 2, 2.67},   {2.676, 2, 2.68},  {2.675, 2, 2.68},  // exactly half: the odd 7 goes up
        {2.665, 2, 2.66},   {2.6651, 2, 2.67},  // half of an even digit stays, more than half goes
                                                // up
        {-2.675, 2, -2.68}, {10.0, 2, 10.0},   {0.125, 2, 0.12}, {1234.5, 0, 1234},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(dero::demo::round_abnt(c.value, c.places), c.expected) << c.value;
    }
    // With the third argument false, 0.125 rounds up to 0.13, so the even-digit rule is switched
    // off.
    EXPECT_DOUBLE_EQ(dero::demo::round_abnt(0.125, 2, false), 0.13);
}

TEST(DemoRoutines, HourTexts) {
    // Hours past 24 are not wrapped (30.25 gives "30:15:00"), and false drops the seconds.
    EXPECT_EQ(dero::demo::hours_to_clock(1.5), "01:30:00");
    EXPECT_EQ(dero::demo::hours_to_clock(30.25), "30:15:00");
    EXPECT_EQ(dero::demo::hours_to_clock(1.5, false), "01:30");
    // "02:30:00" is 2 × 3600 + 30 × 60 = 9000 seconds. The two-part "100:00" is read as hours and
    // minutes, 100 × 3600 = 360000.
    EXPECT_EQ(dero::demo::clock_to_seconds("02:30:00"), 9000);
    EXPECT_EQ(dero::demo::clock_to_seconds("100:00"), 360000);
    // Empty text, a single part, minutes of 60, letters, and an empty part all give no value
    // rather than a partial count.
    for (const char* bad : {"", "12", "1:60", "a:00", "1::2"}) {
        EXPECT_FALSE(dero::demo::clock_to_seconds(bad).has_value()) << bad;
    }
    EXPECT_EQ(dero::demo::remove_special_characters("MARÇO 2026!"), "MARCO 2026");
}

}  // namespace
