// Every statement text the remote methods run (tests/demo/statements.sql)
// translates and runs on the demo schema, so a missing table, column, view or
// routine shows at once.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/fixture.hpp"

namespace {

// One named statement from the file: its text, with a newline after each line, and whether it must
// return at least one row.
struct Entry {
    std::string name;
    std::string sql;
    bool expect_rows = false;
};

// A "-- name: " line opens an entry, a line holding only "/" closes it, and the lines between form
// its text. Lines outside an entry are skipped, and an entry never closed is dropped. A missing
// file yields no entries, which the size check in the test catches.
std::vector<Entry> load_entries() {
    const auto file = std::filesystem::path(DERO_SOURCE_DIR) / "tests" / "demo" / "statements.sql";
    std::ifstream in(file);
    std::vector<Entry> entries;
    std::string line;
    Entry current;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("-- name: ", 0) == 0) {
            // substr(9) skips the nine characters of the prefix, so "-- name: X +rows" first gives
            // the name "X +rows".
            current = Entry{line.substr(9), "", false};
            if (auto at = current.name.find(" +rows"); at != std::string::npos) {
                current.expect_rows = true;
                // erase(at) cuts the suffix and anything after it, leaving "X".
                current.name.erase(at);
            }
            inside = true;
        } else if (inside && line == "/") {
            entries.push_back(current);
            inside = false;
        } else if (inside) {
            current.sql += line + "\n";
        }
    }
    return entries;
}

std::string today() {
    const auto day = dero::demo::Fixture::reference_day();
    char text[16];
    // Day 5, month 3, year 2026 gives "05/03/2026"; the 16 bytes hold these 10 characters and the
    // terminator.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", day.day, day.month, day.year);
    return text;
}

// Values for the statements' bind parameters.
const std::vector<std::pair<std::string, dero::db::Value>>& sample_binds() {
    static const std::vector<std::pair<std::string, dero::db::Value>> binds = {
        {"COD", dero::db::Value(1)},    {"CD_RETIRADA", dero::db::Value(1)},
        {"vQTD", dero::db::Value(2.5)}, {"vCUSTO", dero::db::Value(10.0)},
        {"vCOD", dero::db::Value(101)}, {"CD_PRODUTO", dero::db::Value("1001")}};
    return binds;
}

bool returns_rows(const std::string& sql) {
    const auto first = sql.find_first_not_of(" \n");
    // Only text whose first non-blank characters are uppercase SELECT goes through query; all
    // other text is executed.
    return sql.compare(first, 6, "SELECT") == 0;
}

TEST(DemoStatements, EveryStatementRunsOnTheDemoSchema) {
    const auto entries = load_entries();
    // More than 60 entries rules out a missing or misread file, which would otherwise pass with no
    // statement run.
    ASSERT_GT(entries.size(), 60u);
    dero::demo::Fixture db;
    auto connection = db.connect();
    for (const auto& entry : entries) {
        std::string sql = entry.sql;
        // Every {TODAY} is replaced; searching again from the start terminates because the date
        // holds no brace.
        for (auto at = sql.find("{TODAY}"); at != std::string::npos; at = sql.find("{TODAY}")) {
            sql.replace(at, 7, today());
        }
        dero::db::Binds binds;
        for (const auto& [name, value] : sample_binds()) {
            // The match is by substring, so ":COD" also matches inside a longer name such as
            // ":CODIGO", and that bind is then passed too.
            if (sql.find(":" + name) != std::string::npos)
                binds.push_back({name, value});
        }
        // Writes are undone so that every statement sees the generated data.
        connection->begin();
        try {
            if (returns_rows(sql)) {
                const auto rows = connection->query(sql, binds);
                if (entry.expect_rows) {
                    EXPECT_FALSE(rows.empty()) << entry.name << ": no row";
                }
            } else {
                connection->execute(sql, binds);
            }
        } catch (const std::exception& e) {
            // A failing statement is reported under its name, and the loop goes on with the next
            // one.
            ADD_FAILURE() << entry.name << ": " << e.what();
        }
        // Also reached after a failure, because the catch above does not leave the loop.
        connection->rollback();
    }
}

}  // namespace
