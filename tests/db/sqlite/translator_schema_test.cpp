// The demo schema, written in Oracle's dialect, creates and fills its
// tables, views and sequences through the translator.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "translator_fixture.hpp"

namespace dero::db::sqlite::test {
namespace {

// DERO_SOURCE_DIR is a compile-time definition naming the source tree, so the test reads the
// schema files in place.
std::filesystem::path schema_folder() {
    return std::filesystem::path(DERO_SOURCE_DIR) / "demo" / "schema";
}

// Statements end with ';' at the end of a line, outside string literals.
std::vector<std::string> statements_of(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A '--' outside a string drops the rest of its line. The newline is kept so the line
        // structure of the statement stays the same.
        if (!in_string && c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            current += '\n';
            continue;
        }
        // Each quote flips the state, so a doubled '' inside a literal flips twice and leaves the
        // state unchanged.
        if (c == '\'')
            in_string = !in_string;
        if (c == ';' && !in_string) {
            out.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // Text after the last ';' is kept only if it holds something other than whitespace.
    if (current.find_first_not_of(" \n\r\t") != std::string::npos)
        out.push_back(current);
    return out;
}

// Fills the {DIR} and {TABLE.COLUMN} holes the schema leaves for its loader.
std::string filled(std::string s) {
    // Each {DIR} becomes "/tmp/demo" and every other hole becomes "1"; the loop rescans from the
    // start until no '{' remains.
    for (std::size_t at; (at = s.find('{')) != std::string::npos;) {
        const std::size_t close = s.find('}', at);
        const std::string hole = s.substr(at + 1, close - at - 1);
        s.replace(at, close - at + 1, hole == "DIR" ? "/tmp/demo" : "1");
    }
    return s;
}

class SchemaTest : public TranslatorTest {};

TEST_F(SchemaTest, DemoSchemaTranslatesAndRuns) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(schema_folder()))
        if (entry.path().extension() == ".sql")
            files.push_back(entry.path());
    // directory_iterator yields files in an unspecified order, so sorting makes the files run in
    // name order every time.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    int views = 0;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        for (const auto& statement : statements_of(text.str())) {
            // A failing statement is reported with its file, text and last_.sql, and the loop goes
            // on, so one run lists every failure.
            try {
                Translation t = exec(filled(statement));
                if (t.kind == StatementKind::CreateView)
                    ++views;
            } catch (const std::exception& e) {
                ADD_FAILURE() << file.filename() << ": " << e.what() << "\n"
                              << statement << "\n-> " << last_.sql;
            }
        }
    }
    // At least one view must have been created, so the schema has views to check at all.
    EXPECT_GT(views, 0);
}

}  // namespace
}  // namespace dero::db::sqlite::test
