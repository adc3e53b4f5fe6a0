// Feeds arbitrary text to the Oracle-dialect translator. Anything may be
// refused with DatabaseError; nothing may crash, hang or leak. What it
// accepts is prepared (and stepped a little) on SQLite with the built-ins
// registered, so that a printed statement is exercised as well.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "db/error.hpp"
#include "db/sqlite/functions.hpp"
#include "db/sqlite/translator.hpp"

namespace {

using namespace dero::db;
using namespace dero::db::sqlite;

// A fixed catalog for the translator: tables T and U with typed columns, the sequence SEQ, and the
// function PCK.F mapped to ora_nvl. Any other name is unknown.
class FuzzCatalog : public Catalog {
  public:
    std::optional<std::vector<CatalogColumn>> columns(std::string_view table) const override {
        if (table == "T")
            return std::vector<CatalogColumn>{{"A", "NUMBER(10)", Type::Integer},
                                              {"B", "VARCHAR2(20)", Type::Text},
                                              {"D", "DATE", Type::DateTime}};
        if (table == "U")
            return std::vector<CatalogColumn>{{"A", "NUMBER(10)", Type::Integer},
                                              {"C", "NUMBER(10,2)", Type::Number}};
        return std::nullopt;
    }
    bool is_sequence(std::string_view name) const override { return name == "SEQ"; }
    const FunctionSignature* function(std::string_view name) const override {
        static const FunctionSignature f{"PCK.F", {"V_A", "V_B"}, Type::Text, "ora_nvl"};
        return name == "PCK.F" ? &f : nullptr;
    }
};

// One in-memory SQLite database shared by every input. Its tables match FuzzCatalog, so translated
// SELECTs over T and U can be prepared and stepped.
struct Database {
    sqlite3* db = nullptr;
    FunctionContext context;
    Database() {
        sqlite3_open(":memory:", &db);
        register_oracle_functions(db, context);
        // Setup results are not checked.
        sqlite3_exec(db,
                     "CREATE TABLE T (A NUMBER(10), B VARCHAR2(20), D DATE);"
                     "CREATE TABLE U (A NUMBER(10), C NUMBER(10,2));"
                     "INSERT INTO T VALUES (1, 'x', 2460000.5), (2, NULL, NULL);"
                     "INSERT INTO U VALUES (1, 2.5);",
                     nullptr, nullptr, nullptr);
        // Bound work per statement.
        sqlite3_progress_handler(
            db, 10000, [](void*) { return 1; }, nullptr);
    }
    ~Database() { sqlite3_close(db); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both objects are static, so they are built on the first input and reused by every later one.
    static FuzzCatalog catalog;
    static Database database;
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    Translation t;
    try {
        // Only DatabaseError counts as a refusal; any other exception escapes and the fuzzer
        // reports it.
        t = translate(sql, catalog);
    } catch (const DatabaseError&) {
        return 0;
    }
    // Only non-empty SELECT translations are run, so an input cannot change the shared tables seen
    // by later inputs.
    if (t.sql.empty() || t.kind != StatementKind::Select)
        return 0;
    sqlite3_stmt* st = nullptr;
    // A failed prepare is accepted. At most 16 rows are stepped, and the progress handler bounds
    // the work of each step.
    if (sqlite3_prepare_v2(database.db, t.sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        for (int i = 0; i < 16 && sqlite3_step(st) == SQLITE_ROW; ++i) {
        }
    }
    // Finalizing a null statement after a failed prepare is a no-op in SQLite.
    sqlite3_finalize(st);
    return 0;
}
