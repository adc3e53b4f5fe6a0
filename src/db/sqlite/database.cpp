/*
 * Shares one Database per file across the process. of() finds it by canonical path in a static map
 * of weak pointers, so every session on the file shares its sequences, translation cache, writer
 * gate and catalogue while one of them holds it. schema_ is read and swapped under mutex_, and
 * schema_changed also raises the generation and empties the cache.
 */
#include "db/sqlite/database.hpp"

#include <map>

namespace dero::db::sqlite::engine {

std::shared_ptr<Database> Database::of(const std::filesystem::path& file,
                                       std::chrono::milliseconds busy_timeout) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::weak_ptr<Database>> open;
    std::error_code ec;
    // Canonical form lets two spellings of one path share an entry; when it fails, the absolute
    // path is used.
    auto key = std::filesystem::weakly_canonical(file, ec);
    if (ec)
        key = std::filesystem::absolute(file);
    std::lock_guard lock(mutex);
    for (auto it = open.begin(); it != open.end();)
        it = it->second.expired() ? open.erase(it) : std::next(it);
    if (auto existing = open[key].lock())
        return existing;
    auto database = std::make_shared<Database>(key, busy_timeout);
    open[key] = database;
    return database;
}

Database::Database(std::filesystem::path file, std::chrono::milliseconds busy_timeout)
    : file_(std::move(file)),
      sequences_(std::filesystem::path(file_.string() + ".sequences"), busy_timeout),
      schema_(std::make_shared<Schema>()) {}

std::shared_ptr<const Schema> Database::schema() const {
    std::lock_guard lock(mutex_);
    return schema_;
}

void Database::set_schema(std::shared_ptr<const Schema> schema) {
    std::lock_guard lock(mutex_);
    schema_ = std::move(schema);
}

void Database::schema_changed(std::shared_ptr<const Schema> schema) {
    set_schema(std::move(schema));
    // Each call raises schema_generation() by one from its start at 1, so a value read earlier no
    // longer matches.
    generation_.fetch_add(1, std::memory_order_acq_rel);
    translations_.clear();
}

void Database::prepare_connection(sqlite3* db, std::chrono::milliseconds bound) {
    std::lock_guard lock(mutex_);
    // The catalogue tables are made and the schema is loaded once per Database, using the handle
    // of the first connection that arrives.
    if (prepared_)
        return;
    create_catalogue_tables(db, bound);
    schema_ = load_schema(db);
    prepared_ = true;
}

}  // namespace dero::db::sqlite::engine
