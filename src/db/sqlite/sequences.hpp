#pragma once

// The sequences of one database. They live in a file of their own beside the
// database ("<database>.sequences"), written through a connection of their
// own, so drawing never waits for the lock that the drawing session's own
// transaction holds on the database, and a drawn value is never given back,
// whatever becomes of the transaction that drew it.
//
// Values are reserved in blocks: one durable write moves a sequence's stored
// next value past a whole block, and the block's values are then handed out
// from memory. The stored value is therefore always beyond every value handed
// out, so a crash leaves a gap but never lets a value be drawn twice, and
// draws from any number of connections and processes stay distinct (each
// block is reserved under the file's write lock). Before handing out a value
// of its block, the store checks that the stored next value is still the one
// it wrote; when anything else has changed it (another process reserving, or
// someone setting the next value by hand), the rest of the block is dropped
// and the next draw starts from the stored value. A sequence whose block runs
// out within a second gets a block twice as large next time (up to a bound),
// so a burst of draws costs few writes while a rarely drawn sequence keeps
// small blocks. On a clean close the unused rest of each block is given back
// when nothing has been reserved after it; only a crash leaves a gap.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "db/sqlite/handle.hpp"

namespace dero::db::sqlite::engine {

class SequenceStore {
  public:
    // Values reserved per durable write: at first, and at most.
    static constexpr std::int64_t default_block = 20;
    static constexpr std::int64_t largest_block = 1000;

    SequenceStore(std::filesystem::path file, std::chrono::milliseconds busy_timeout,
                  std::int64_t block = default_block);
    ~SequenceStore();
    SequenceStore(const SequenceStore&) = delete;
    SequenceStore& operator=(const SequenceStore&) = delete;

    const std::filesystem::path& file() const { return file_; }

    bool exists(std::string_view name);
    // Throws DatabaseError (ORA-00955) when the name is taken.
    void create(std::string_view name, std::int64_t start, std::int64_t increment);
    // Throws DatabaseError (ORA-02289) for an unknown sequence and
    // (ORA-08004) when the next value would not fit in 64 bits.
    std::int64_t next(std::string_view name);

  private:
    // The values of a reservation not yet handed out: `left` values from
    // `next` on, `increment` apart; `mark` is the next value stored for it.
    // `size` values were reserved at `reserved_at`.
    struct Block {
        std::int64_t next = 0;
        std::int64_t increment = 1;
        std::int64_t left = 0;
        std::int64_t mark = 0;
        std::int64_t size = 0;
        std::chrono::steady_clock::time_point reserved_at;
    };

    void open();  // with mutex_ held
    void load_names();
    // Runs `stmt` to its first row or its end, waiting while the file is
    // busy; returns SQLITE_ROW or SQLITE_DONE and throws otherwise.
    int step(sqlite3_stmt* stmt, std::string_view what);
    // Whether the stored next value of `name` is still `mark`.
    bool still_stored(std::string_view name, std::int64_t mark);
    // Reserves up to `wanted` values of `name` into `block` and hands out
    // the first.
    std::int64_t reserve(std::string_view name, std::int64_t wanted, Block& block);
    void give_back();

    std::filesystem::path file_;
    std::chrono::milliseconds busy_timeout_;
    std::int64_t block_;
    std::mutex mutex_;
    DatabaseHandle db_;
    StatementHandle read_;
    StatementHandle advance_;
    std::set<std::string, std::less<>> names_;
    std::map<std::string, Block, std::less<>> blocks_;
};

}  // namespace dero::db::sqlite::engine
