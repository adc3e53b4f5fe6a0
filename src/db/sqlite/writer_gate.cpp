/*
 * Serves writers in ticket order: each acquire() takes the next ticket and waits for serving_ to
 * reach it, and release() advances serving_ past abandoned tickets.
 */
#include "db/sqlite/writer_gate.hpp"

namespace dero::db::sqlite::engine {

bool WriterGate::acquire(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    const auto ticket = next_ticket_++;
    if (turn_changed_.wait_for(lock, bound, [&] { return serving_ == ticket; }))
        return true;
    abandoned_.insert(ticket);
    return false;
}

void WriterGate::release() {
    {
        std::lock_guard lock(mutex_);
        ++serving_;
        // Tickets 0 to 2, with 1 timed out: releasing 0 moves serving_ to 1, erases it, and lands
        // on 2.
        while (abandoned_.erase(serving_) != 0)
            ++serving_;
    }
    // Every waiter checks its own ticket, so all must be woken.
    turn_changed_.notify_all();
}

std::size_t WriterGate::waiting() {
    std::lock_guard lock(mutex_);
    // Tickets handed out after the one being served, less those given up.
    const auto behind = next_ticket_ > serving_ ? next_ticket_ - serving_ - 1 : 0;
    return static_cast<std::size_t>(behind) - abandoned_.size();
}

}  // namespace dero::db::sqlite::engine
