/*
 * Hands out sequence values from a separate SQLite file, reserving them in blocks. Every public
 * call takes mutex_ and opens the file on first use. reserve reads a sequence's stored next value
 * and moves it past a whole block with a compare-and-set UPDATE, retrying when another writer got
 * in first; next then serves values from the in-memory Block after still_stored confirms the
 * stored value is still its mark. On destruction give_back writes unused remainders back where no
 * later reservation followed.
 */
#include "db/sqlite/sequences.hpp"

#include <algorithm>
#include <limits>
#include <thread>

#include "db/error.hpp"

namespace dero::db::sqlite::engine {

namespace {

// Leaves a statement ready for its next run, whatever happened to this one.
struct ResetAfter {
    // Reset and cleared at scope end, so an exception thrown mid-step still leaves the prepared
    // statement reusable.
    sqlite3_stmt* stmt;
    ~ResetAfter() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void bind_name(sqlite3_stmt* stmt, std::string_view name) {
    // SQLITE_STATIC means SQLite keeps the caller's pointer, so the name must outlive the
    // statement's use; each caller resets and clears bindings within the name's scope.
    sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
}

// How many values from `next` on, `increment` apart, can be reserved so that
// the value after the last one still fits in 64 bits (at most `wanted`).
std::int64_t values_that_fit(std::int64_t next, std::int64_t increment, std::int64_t wanted) {
    using U = std::uint64_t;
    // distance counts the units left before overflow in the increment's direction, so distance /
    // step is how many values fit with the following value still representable. For next = max - 5
    // and increment 2: distance 5, step 2, so 2 values (max-5, max-3) and the next stored value is
    // max-1; next = max gives 0.
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // Unsigned arithmetic: both distances and the step fit in 64 bits.
    const U distance = increment > 0 ? U(max) - U(next) : U(next) - U(min);
    // Negating in unsigned arithmetic keeps INT64_MIN as an increment defined.
    const U step = increment > 0 ? U(increment) : U(0) - U(increment);
    return static_cast<std::int64_t>(std::min(distance / step, U(wanted)));
}

// Wraps modulo 2^64; callers only pass values whose true result fits.
std::int64_t advanced(std::int64_t value, std::int64_t increment, std::int64_t times) {
    // Only called where the result fits; unsigned to keep the steps defined.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) +
                                     static_cast<std::uint64_t>(increment) *
                                         static_cast<std::uint64_t>(times));
}

}  // namespace

SequenceStore::SequenceStore(std::filesystem::path file, std::chrono::milliseconds busy_timeout,
                             std::int64_t block)
    : file_(std::move(file)),
      busy_timeout_(busy_timeout),
      block_(std::max<std::int64_t>(block, 1)) {}

SequenceStore::~SequenceStore() {
    try {
        // Exceptions cannot leave a destructor, so a failed give-back is dropped.
        give_back();
    } catch (...) {
        // The values are lost as after a crash: a gap, never a repeat.
    }
}

// Lazy and idempotent; db_ is set last, so a failure part-way leaves the store unopened and the
// next call tries again.
void SequenceStore::open() {
    if (db_)
        return;
    auto db = open_file(file_, busy_timeout_);
    // A reservation must outlive a crash that follows it before any value
    // of it is handed out.
    exec(db.get(),
         "PRAGMA synchronous=FULL;"
         "CREATE TABLE IF NOT EXISTS dero_sequences (name TEXT PRIMARY KEY, next_value INTEGER "
         "NOT NULL, increment INTEGER NOT NULL)",
         busy_timeout_);
    read_ =
        prepare(db.get(), "SELECT next_value, increment FROM dero_sequences WHERE name = ?1", true);
    // Moves the stored next value only if nobody has moved it since it was read.
    advance_ = prepare(db.get(),
                       "UPDATE dero_sequences SET next_value = ?3 WHERE name = ?1 AND "
                       "next_value = ?2",
                       true);
    db_ = std::move(db);
}

void SequenceStore::load_names() {
    // Adds every stored name to the cache; names already cached are kept.
    auto stmt = prepare(db_.get(), "SELECT name FROM dero_sequences");
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        names_.emplace(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    if (rc != SQLITE_DONE)
        throw_error(db_.get(), rc, "reading sequences");
}

// Busy results are retried every 5 ms until busy_timeout_ has passed since the first try; any
// other error, or a busy past the deadline, throws at once.
int SequenceStore::step(sqlite3_stmt* stmt, std::string_view what) {
    const auto deadline = std::chrono::steady_clock::now() + busy_timeout_;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            return rc;
        sqlite3_reset(stmt);
        if (!is_busy(rc) || std::chrono::steady_clock::now() >= deadline)
            throw_error(db_.get(), rc, what);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool SequenceStore::exists(std::string_view name) {
    std::lock_guard lock(mutex_);
    // A cached name answers without touching the file; a miss reloads all names from the file.
    if (names_.contains(name))
        return true;
    // Another connection or process may have created it since.
    open();
    load_names();
    return names_.contains(name);
}

void SequenceStore::create(std::string_view name, std::int64_t start, std::int64_t increment) {
    // Refused before anything is written.
    if (increment == 0)
        throw DatabaseError("ORA-04002: INCREMENT must be a non-zero integer", 4002);
    std::lock_guard lock(mutex_);
    open();
    auto stmt = prepare(db_.get(),
                        "INSERT INTO dero_sequences (name, next_value, increment) VALUES (?1, ?2, "
                        "?3) ON CONFLICT (name) DO NOTHING");
    bind_name(stmt.get(), name);
    sqlite3_bind_int64(stmt.get(), 2, start);
    sqlite3_bind_int64(stmt.get(), 3, increment);
    step(stmt.get(), "creating sequence");
    // ON CONFLICT DO NOTHING leaves zero changed rows when the name exists, including one created
    // by another process.
    if (sqlite3_changes(db_.get()) == 0)
        throw DatabaseError("ORA-00955: name is already used by an existing object", 955);
    names_.emplace(name);
    // A block left from an earlier sequence of this name must not hand out values for the new one.
    if (auto it = blocks_.find(name); it != blocks_.end())
        blocks_.erase(it);
}

std::int64_t SequenceStore::next(std::string_view name) {
    std::lock_guard lock(mutex_);
    open();
    auto it = blocks_.find(name);
    if (it == blocks_.end()) {
        Block fresh;
        const auto value = reserve(name, block_, fresh);
        blocks_.emplace(std::string(name), fresh);
        return value;
    }
    Block& block = it->second;
    std::int64_t wanted = block_;
    // Values left are served from memory only while the stored value is still this block's mark,
    // costing a read but no write.
    if (block.left > 0) {
        if (still_stored(name, block.mark)) {
            const std::int64_t value = block.next;
            // When the last value goes out, next stays on it and left drops to 0, which give_back
            // skips.
            if (--block.left > 0)
                block.next = advanced(block.next, block.increment, 1);
            return value;
        }
        // The block is not counted as used up, so the next reservation keeps the default size
        // rather than growing.
        block.left = 0;  // changed by someone else: drop the rest
    } else if (std::chrono::steady_clock::now() - block.reserved_at < std::chrono::seconds(1)) {
        // With block_ 20, a block drained within a second doubles: 40, 80, …, 640, then 1000,
        // since min(1280, 1000) caps it; a block_ above 1000 is itself the cap.
        wanted = std::min(std::max(block.size * 2, block_), std::max(largest_block, block_));
    }
    return reserve(name, wanted, block);
}

bool SequenceStore::still_stored(std::string_view name, std::int64_t mark) {
    sqlite3_stmt* stmt = read_.get();
    ResetAfter reset{stmt};
    bind_name(stmt, name);
    // A stored value that is not an integer counts as changed.
    return step(stmt, "reading sequence") == SQLITE_ROW &&
           sqlite3_column_type(stmt, 0) == SQLITE_INTEGER && sqlite3_column_int64(stmt, 0) == mark;
}

// No transaction is held: the UPDATE's condition next_value = first makes the reservation fail if
// the stored value moved after it was read, and the loop then reads again.
std::int64_t SequenceStore::reserve(std::string_view name, std::int64_t wanted, Block& block) {
    for (;;) {
        std::int64_t first = 0, increment = 0;
        {
            sqlite3_stmt* stmt = read_.get();
            ResetAfter reset{stmt};
            bind_name(stmt, name);
            if (step(stmt, "reading sequence") == SQLITE_DONE)
                throw DatabaseError("ORA-02289: sequence does not exist: " + std::string(name),
                                    2289);
            first = sqlite3_column_int64(stmt, 0);
            increment = sqlite3_column_int64(stmt, 1);
        }
        // A stored increment of 0 yields no values and ends in the ORA-08004 error.
        const std::int64_t count = increment == 0 ? 0 : values_that_fit(first, increment, wanted);
        if (count == 0)
            throw DatabaseError("ORA-08004: sequence " + std::string(name) +
                                    ".NEXTVAL exceeds MAXVALUE and cannot be instantiated",
                                8004);
        // mark is the stored next value after the block: first 100, increment 1, count 20 give
        // mark 120 and values 100 to 119.
        const std::int64_t mark = advanced(first, increment, count);
        bool reserved = false;
        {
            sqlite3_stmt* stmt = advance_.get();
            ResetAfter reset{stmt};
            bind_name(stmt, name);
            sqlite3_bind_int64(stmt, 2, first);
            sqlite3_bind_int64(stmt, 3, mark);
            step(stmt, "drawing from sequence");
            reserved = sqlite3_changes(db_.get()) == 1;
        }
        if (!reserved)
            continue;  // another process reserved in between: read again
        // Fields in declaration order: next, increment, left, mark, size, reserved_at. The example
        // above gives next 101, left 19, mark 120, size 20, and returns 100.
        block = {count > 1 ? advanced(first, increment, 1) : first,
                 increment,
                 count - 1,
                 mark,
                 count,
                 std::chrono::steady_clock::now()};
        return first;
    }
}

// Only the destructor calls this, when no other call can hold the lock.
void SequenceStore::give_back() {
    if (!db_)
        return;
    for (const auto& [name, block] : blocks_) {
        if (block.left == 0)
            continue;
        // Only where nothing has been reserved after this block.
        sqlite3_stmt* stmt = advance_.get();
        ResetAfter reset{stmt};
        bind_name(stmt, name);
        sqlite3_bind_int64(stmt, 2, block.mark);
        sqlite3_bind_int64(stmt, 3, block.next);
        step(stmt, "giving back sequence values");
    }
    // Cleared so that values given back are not handed out from memory as well.
    blocks_.clear();
}

}  // namespace dero::db::sqlite::engine
