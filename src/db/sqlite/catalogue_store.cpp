/*
 * Persists each table or view's columns in dero_catalog_columns and reads them back into a Schema.
 * create_catalogue_tables must have run on a database before load_schema, record_object or
 * forget_dropped_objects query that table. Value types are stored as their type_name text and
 * mapped back by type_from_name.
 */
#include "db/sqlite/catalogue_store.hpp"

#include "db/sqlite/handle.hpp"

namespace dero::db::sqlite::engine {

namespace {

// A NULL column value reads as an empty string.
std::string column_text(sqlite3_stmt* stmt, int i) {
    const auto* p = sqlite3_column_text(stmt, i);
    return p ? reinterpret_cast<const char*>(p) : "";
}

// Each write here is a single-step statement, so any result other than SQLITE_DONE goes to
// throw_error.
void step_done(sqlite3* db, sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        throw_error(db, rc, "writing the catalogue");
}

// Inverts type_name over the five stored types; any other stored text reads as Null.
Type type_from_name(std::string_view name) {
    for (auto t : {Type::Integer, Type::Number, Type::Text, Type::DateTime, Type::Binary})
        if (type_name(t) == name)
            return t;
    return Type::Null;
}

}  // namespace

void create_catalogue_tables(sqlite3* db, std::chrono::milliseconds bound) {
    // IF NOT EXISTS makes repeated calls harmless; the key allows one row per position of each
    // object.
    exec(db,
         "CREATE TABLE IF NOT EXISTS dero_catalog_columns ("
         " object TEXT NOT NULL, position INTEGER NOT NULL, name TEXT NOT NULL,"
         " declared_type TEXT NOT NULL, type TEXT NOT NULL, PRIMARY KEY (object, position))",
         bound);
}

std::shared_ptr<const Schema> load_schema(sqlite3* db) {
    auto schema = std::make_shared<Schema>();
    auto stmt = prepare(db,
                        "SELECT object, name, declared_type, type FROM dero_catalog_columns "
                        "ORDER BY object, position");
    int rc;
    // Ordered by object then position, so appending rebuilds each object's columns in declaration
    // order.
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        CatalogColumn c;
        c.name = column_text(stmt.get(), 1);
        c.declared_type = column_text(stmt.get(), 2);
        c.type = type_from_name(column_text(stmt.get(), 3));
        schema->objects[column_text(stmt.get(), 0)].push_back(std::move(c));
    }
    // A step that ends neither in a row nor in SQLITE_DONE is reported as an error.
    if (rc != SQLITE_DONE)
        throw_error(db, rc, "reading the catalogue");
    return schema;
}

void record_object(sqlite3* db, const std::string& name,
                   const std::vector<CatalogColumn>& columns) {
    // Old rows go first so a shorter column list leaves no stale positions; both statements run in
    // the caller's transaction, so rolling it back restores the previous record.
    auto remove = prepare(db, "DELETE FROM dero_catalog_columns WHERE object = ?1");
    sqlite3_bind_text(remove.get(), 1, name.c_str(), -1, SQLITE_STATIC);
    step_done(db, remove.get());
    auto insert = prepare(db,
                          "INSERT INTO dero_catalog_columns (object, position, name, "
                          "declared_type, type) VALUES (?1, ?2, ?3, ?4, ?5)");
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Resetting before rebinding lets one prepared insert serve every column; positions are
        // written 0-based from the vector index.
        sqlite3_reset(insert.get());
        // SQLITE_STATIC fits these bindings because every bound string outlives the step that
        // reads it.
        sqlite3_bind_text(insert.get(), 1, name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert.get(), 2, static_cast<sqlite3_int64>(i));
        sqlite3_bind_text(insert.get(), 3, columns[i].name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert.get(), 4, columns[i].declared_type.c_str(), -1, SQLITE_STATIC);
        auto type = type_name(columns[i].type);
        // The type name is bound with its explicit length rather than read as a terminated string.
        sqlite3_bind_text(insert.get(), 5, type.data(), static_cast<int>(type.size()),
                          SQLITE_STATIC);
        step_done(db, insert.get());
    }
}

void forget_dropped_objects(sqlite3* db) {
    // Names compare with upper(name) from sqlite_schema, so a table stored there as emp keeps the
    // record under EMP.
    exec(db,
         "DELETE FROM dero_catalog_columns WHERE object NOT IN "
         "(SELECT upper(name) FROM sqlite_schema WHERE type IN ('table', 'view'))");
}

}  // namespace dero::db::sqlite::engine
