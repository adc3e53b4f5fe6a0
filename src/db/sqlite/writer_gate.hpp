#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>

namespace dero::db::sqlite::engine {

// The connections of one process that want to write a database file take
// turns here, first come first served, before they ask SQLite for its write
// lock. SQLite's own wait polls the lock with sleeps, so under load a writer
// can lose the race again and again until its bound runs out; in turn order
// every writer waits only for those that came before it.
class WriterGate {
  public:
    // Waits for this caller's turn; false when `bound` ran out first (the
    // turn is then given up).
    bool acquire(std::chrono::milliseconds bound);
    // Ends the turn of the caller that holds it; the next one in line goes.
    void release();
    // Callers waiting for their turn now.
    std::size_t waiting();

  private:
    std::mutex mutex_;
    std::condition_variable turn_changed_;
    std::uint64_t next_ticket_ = 0;
    std::uint64_t serving_ = 0;          // the ticket that holds the gate or may take it
    std::set<std::uint64_t> abandoned_;  // tickets whose wait ran out
};

}  // namespace dero::db::sqlite::engine
