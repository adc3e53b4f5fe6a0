#pragma once

// A bare in-memory SQLite database with the Oracle built-ins registered, a
// catalogue fed by the CREATE statements it runs, and a stub for sequences,
// so that translated statements can be run and checked by their rows.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/error.hpp"
#include "db/sqlite/functions.hpp"
#include "db/sqlite/translator.hpp"
#include "db/value.hpp"

namespace dero::db::sqlite::test {

using Rows = std::vector<std::vector<std::string>>;
using Binds = std::map<std::string, Value>;

class TestCatalog : public Catalog {
  public:
    std::map<std::string, std::vector<CatalogColumn>, std::less<>> tables;
    std::set<std::string, std::less<>> sequences;
    std::map<std::string, FunctionSignature, std::less<>> functions;

    std::optional<std::vector<CatalogColumn>> columns(std::string_view table) const override {
        auto it = tables.find(table);
        if (it == tables.end())
            return std::nullopt;
        return it->second;
    }
    bool is_sequence(std::string_view name) const override { return sequences.count(name) > 0; }
    const FunctionSignature* function(std::string_view name) const override {
        auto it = functions.find(name);
        return it == functions.end() ? nullptr : &it->second;
    }
};

class TranslatorTest : public ::testing::Test {
  protected:
    TranslatorTest();
    ~TranslatorTest() override;

    // Translates and runs one statement; returns the translation.
    Translation exec(const std::string& oracle, const Binds& binds = {});
    // Runs a query and returns its rows as text: NULL as "<null>", dates as
    // "YYYY-MM-DD HH:MM:SS" (time left out at midnight), numbers as SQLite
    // writes them.
    Rows rows(const std::string& oracle, const Binds& binds = {});
    // The single value of a one-row, one-column query.
    std::string value(const std::string& oracle, const Binds& binds = {});
    // The error message a statement fails with (translation or execution);
    // "" when it succeeds.
    std::string error_of(const std::string& oracle, const Binds& binds = {});
    // Runs SQLite text directly.
    void raw(const std::string& sql);

    void set_now(DateTime now) { context_.statement_time = now; }

    TestCatalog catalog_;
    FunctionContext context_;
    sqlite3* db_ = nullptr;
    std::map<std::string, std::int64_t> sequence_values_;
    Translation last_;
};

std::string render_date(double julian);

}  // namespace dero::db::sqlite::test
