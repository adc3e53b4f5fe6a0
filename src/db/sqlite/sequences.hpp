#pragma once

// The sequences of one database. They live in a file of their own beside the
// database ("<database>.sequences"), written through a connection of their
// own that commits every draw at once: a drawn value is never given back,
// whatever becomes of the transaction that drew it, and drawing never waits
// for the lock that the drawing session's own transaction holds on the
// database. Draws from any number of connections and processes are distinct.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "db/sqlite/handle.hpp"

namespace dero::db::sqlite::engine {

class SequenceStore {
  public:
    SequenceStore(std::filesystem::path file, std::chrono::milliseconds busy_timeout);

    const std::filesystem::path& file() const { return file_; }

    bool exists(std::string_view name);
    // Throws DatabaseError (ORA-00955) when the name is taken.
    void create(std::string_view name, std::int64_t start, std::int64_t increment);
    // Throws DatabaseError (ORA-02289) for an unknown sequence.
    std::int64_t next(std::string_view name);

  private:
    void open();  // with mutex_ held
    void load_names();

    std::filesystem::path file_;
    std::chrono::milliseconds busy_timeout_;
    std::mutex mutex_;
    DatabaseHandle db_;
    StatementHandle draw_;
    std::set<std::string, std::less<>> names_;
};

}  // namespace dero::db::sqlite::engine
