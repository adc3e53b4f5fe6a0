#pragma once

// The engine's own record of the tables and views created through it, kept
// in the database (table dero_catalog_columns) so that a reopened database
// knows its columns and their declared types.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/sqlite/translator.hpp"

struct sqlite3;

namespace dero::db::sqlite::engine {

struct Schema {
    // Tables and views by upper-case name, columns in declaration order.
    std::map<std::string, std::vector<CatalogColumn>, std::less<>> objects;
};

void create_catalogue_tables(sqlite3* db, std::chrono::milliseconds bound);
std::shared_ptr<const Schema> load_schema(sqlite3* db);
// Records (or replaces) the columns of a table or view. Runs on `db` in
// whatever transaction is open there.
void record_object(sqlite3* db, const std::string& name, const std::vector<CatalogColumn>& columns);
// Drops the record of objects that no longer exist in the database.
void forget_dropped_objects(sqlite3* db);

}  // namespace dero::db::sqlite::engine
