/*
 * Gives each test a fresh in-memory SQLite database with the Oracle built-ins registered, plus two
 * SQL functions that serve sequences from the fixture's sequence_values_ map. exec runs each
 * Oracle statement through translate with the fixture's catalogue and executes the result. A
 * successful CREATE TABLE or CREATE VIEW is then added to that catalogue, so an object must be
 * created before later statements can name it. rows, value and error_of share run, which binds
 * placeholders by name and turns every result cell into text for comparison. last_ always holds
 * the latest translation, so failures can print the SQL that was actually run.
 */
#include "translator_fixture.hpp"

#include <cstdio>
#include <stdexcept>

#include "db/error.hpp"

namespace dero::db::sqlite::test {

namespace {

// Finalizes the prepared statement when run returns or throws; finalizing a null statement is a
// harmless no-op in SQLite.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

// A single map holds both the current value under the sequence name and the increment under
// "+name". Each call adds the increment and then returns the result. exec stores start minus
// increment, so with MINVALUE 5 and increment 1 the stored 4 makes the first call return 5.
void nextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* values = static_cast<std::map<std::string, std::int64_t>*>(sqlite3_user_data(ctx));
    const std::string name = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    auto it = values->find(name);
    if (it == values->end()) {
        sqlite3_result_error(ctx, "no such sequence", -1);
        return;
    }
    it->second += (*values)["+" + name];
    sqlite3_result_int64(ctx, it->second);
}

// Returns the stored value without advancing it.
void currval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* values = static_cast<std::map<std::string, std::int64_t>*>(sqlite3_user_data(ctx));
    const std::string name = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    sqlite3_result_int64(ctx, values->at(name));
}

}  // namespace

// Converts a Julian day value into text, dropping the time when it is exactly midnight: a
// truncated date gives "2024-03-15", while 10:30 gives "2024-03-15 10:30:00".
std::string render_date(double julian) {
    const DateTime d = DateTime::from_julian(julian);
    char buf[40];
    if (d.is_midnight()) {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                      d.hour, d.minute, d.second);
    }
    return buf;
}

TranslatorTest::TranslatorTest() {
    // A fixed statement time makes SYSDATE the same for every run, 2024-03-15 10:30:00.
    context_.statement_time = DateTime{2024, 3, 15, 10, 30, 0, 0};
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK)
        throw std::runtime_error("sqlite open");
    register_oracle_functions(db_, context_);
    // The user data is the address of the member map, which lives as long as the connection that
    // is closed in the destructor.
    sqlite3_create_function_v2(db_, "dero_nextval", 1, SQLITE_UTF8, &sequence_values_, nextval,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, "dero_currval", 1, SQLITE_UTF8, &sequence_values_, currval,
                               nullptr, nullptr, nullptr);
}

TranslatorTest::~TranslatorTest() {
    sqlite3_close(db_);
}

// Bypasses both the translator and the catalogue. The SQLite error is rethrown as DatabaseError,
// the same type exec and error_of work with, after the error text has been freed.
void TranslatorTest::raw(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "?";
        sqlite3_free(err);
        throw DatabaseError(msg);
    }
}

namespace {

// Only the first statement of t.sql is prepared. Placeholders are bound in the order the
// translation lists them, each looked up by name, so a name that occurs twice is bound at both
// positions. A name with no value in binds fails before the statement is stepped.
Rows run(sqlite3* db, const Translation& t, const Binds& binds) {
    Stmt st;
    if (sqlite3_prepare_v2(db, t.sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK)
        throw DatabaseError(std::string(sqlite3_errmsg(db)) + " in: " + t.sql);
    for (std::size_t i = 0; i < t.placeholders.size(); ++i) {
        auto it = binds.find(t.placeholders[i]);
        if (it == binds.end())
            throw DatabaseError("no value for bind " + t.placeholders[i]);
        const Value& v = it->second;
        // SQLite bind positions start at 1.
        const int k = static_cast<int>(i + 1);
        switch (v.type()) {
            case Type::Null:
                sqlite3_bind_null(st.s, k);
                break;
            case Type::Integer:
                sqlite3_bind_int64(st.s, k, v.as_integer());
                break;
            case Type::Number:
                sqlite3_bind_double(st.s, k, v.as_number());
                break;
            case Type::DateTime:
                // Dates travel as Julian day doubles, the same form render_date reads back.
                sqlite3_bind_double(st.s, k, v.as_date_time().to_julian());
                break;
            case Type::Text:
                // An empty text is bound as NULL, following Oracle's rule that '' is NULL.
                if (v.text_ref().empty()) {
                    sqlite3_bind_null(st.s, k);
                } else {
                    sqlite3_bind_text(st.s, k, v.text_ref().c_str(), -1, SQLITE_TRANSIENT);
                }
                break;
            case Type::Binary:
                throw DatabaseError("no blobs here");
        }
    }
    Rows out;
    for (;;) {
        const int rc = sqlite3_step(st.s);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw DatabaseError(sqlite3_errmsg(db));
        std::vector<std::string> row;
        const int n = sqlite3_column_count(st.s);
        for (int c = 0; c < n; ++c) {
            const int type = sqlite3_column_type(st.s, c);
            // Only columns the translation types as DateTime are shown as dates; columns beyond
            // column_types are treated as plain values.
            const bool date = static_cast<std::size_t>(c) < t.column_types.size() &&
                              t.column_types[static_cast<std::size_t>(c)] == Type::DateTime;
            if (type == SQLITE_NULL) {
                row.emplace_back("<null>");
            } else if (date && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
                row.push_back(render_date(sqlite3_column_double(st.s, c)));
            } else if (type == SQLITE_FLOAT) {
                char buf[40];
                // %.15g drops trailing zeros, so 12.5 prints as "12.5" and a float 2.0 prints as
                // "2".
                std::snprintf(buf, sizeof buf, "%.15g", sqlite3_column_double(st.s, c));
                row.emplace_back(buf);
            } else {
                row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, c)));
            }
        }
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace

// last_ is set before anything runs, so a failing statement can still be printed. For a sequence,
// start minus increment is stored so that the first nextval yields the start value, and no SQL is
// run.
Translation TranslatorTest::exec(const std::string& oracle, const Binds& binds) {
    Translation t = translate(oracle, catalog_);
    last_ = t;
    if (t.kind == StatementKind::CreateSequence) {
        catalog_.sequences.insert(t.object_name);
        sequence_values_[t.object_name] = t.sequence_start - t.sequence_increment;
        sequence_values_["+" + t.object_name] = t.sequence_increment;
        return t;
    }
    run(db_, t, binds);
    // The catalogue is updated only after run succeeds, so a CREATE that fails leaves no entry
    // behind; a view is recorded like a table.
    if (t.kind == StatementKind::CreateTable || t.kind == StatementKind::CreateView)
        catalog_.tables[t.object_name] = t.object_columns;
    return t;
}

// Never touches the catalogue, so a CREATE run through rows stays unknown to later translations.
Rows TranslatorTest::rows(const std::string& oracle, const Binds& binds) {
    Translation t = translate(oracle, catalog_);
    last_ = t;
    return run(db_, t, binds);
}

std::string TranslatorTest::value(const std::string& oracle, const Binds& binds) {
    Rows r = rows(oracle, binds);
    // This is a runtime_error rather than a DatabaseError, so error_of does not catch it.
    if (r.size() != 1 || r[0].size() != 1)
        throw std::runtime_error("expected one value from: " + last_.sql);
    return r[0][0];
}

// Catches DatabaseError from either translation or execution; any other exception propagates.
std::string TranslatorTest::error_of(const std::string& oracle, const Binds& binds) {
    try {
        rows(oracle, binds);
    } catch (const DatabaseError& e) {
        return e.what();
    }
    return "";
}

}  // namespace dero::db::sqlite::test
