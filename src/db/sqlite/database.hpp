#pragma once

// What the sessions of one database file share in this process: its
// catalogue, its translations, its sequences and the turns of its writers.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>

#include "db/sqlite/catalogue_store.hpp"
#include "db/sqlite/sequences.hpp"
#include "db/sqlite/translation_cache.hpp"
#include "db/sqlite/writer_gate.hpp"

namespace dero::db::sqlite::engine {

class Database {
  public:
    // The shared state of a file, made on first use and kept while a
    // session uses it.
    static std::shared_ptr<Database> of(const std::filesystem::path& file,
                                        std::chrono::milliseconds busy_timeout);

    Database(std::filesystem::path file, std::chrono::milliseconds busy_timeout);

    const std::filesystem::path& file() const { return file_; }
    SequenceStore& sequences() { return sequences_; }
    TranslationCache& translations() { return translations_; }
    WriterGate& writers() { return writers_; }

    // The catalogue as last read; empty before the first load.
    std::shared_ptr<const Schema> schema() const;
    void set_schema(std::shared_ptr<const Schema> schema);
    std::uint64_t schema_generation() const { return generation_.load(std::memory_order_acquire); }
    // After DDL: takes the new catalogue and drops translations made before.
    void schema_changed(std::shared_ptr<const Schema> schema);

    // Makes the catalogue tables on the first connection of the process.
    void prepare_connection(sqlite3* db, std::chrono::milliseconds bound);

  private:
    std::filesystem::path file_;
    SequenceStore sequences_;
    TranslationCache translations_;
    WriterGate writers_;
    mutable std::mutex mutex_;
    std::shared_ptr<const Schema> schema_;
    bool prepared_ = false;
    std::atomic<std::uint64_t> generation_{1};
};

}  // namespace dero::db::sqlite::engine
