#pragma once

// Memory that requests hold while they arrive and while their calls run,
// counted for the whole server. A request's buffer grows as its bytes arrive
// (never to the length it announces) and each growth is taken from the
// budget; when the budget has no room the request is refused, so a crowd of
// clients announcing large requests cannot take the server's memory.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>

namespace dero::server::transports {

class BufferBudget {
  public:
    // The first bytes of every request are not counted: small calls are
    // never refused, and the connection cap bounds what they hold.
    static constexpr std::size_t kUncounted = 64 * 1024;

    explicit BufferBudget(std::size_t limit) : limit_(limit) {}

    bool take(std::size_t n) {
        std::size_t used = used_.load();
        do {
            if (n > limit_ - std::min(used, limit_))
                return false;
        } while (!used_.compare_exchange_weak(used, used + n));
        return true;
    }
    void give(std::size_t n) { used_.fetch_sub(n); }
    std::size_t used() const { return used_.load(); }

  private:
    const std::size_t limit_;
    std::atomic<std::size_t> used_{0};
};

// What one request holds of the budget; given back when it goes.
class BufferCharge {
  public:
    BufferCharge() = default;
    explicit BufferCharge(BufferBudget& budget) : budget_(&budget) {}
    BufferCharge(BufferCharge&& other) noexcept
        : budget_(other.budget_), held_(std::exchange(other.held_, 0)) {}
    BufferCharge& operator=(BufferCharge&& other) noexcept {
        if (this != &other) {
            release();
            budget_ = other.budget_;
            held_ = std::exchange(other.held_, 0);
        }
        return *this;
    }
    ~BufferCharge() { release(); }

    // Grows the charge to cover a buffer of `bytes`; false, holding what it
    // held, when the budget has no room.
    bool cover(std::size_t bytes) {
        const std::size_t counted =
            bytes > BufferBudget::kUncounted ? bytes - BufferBudget::kUncounted : 0;
        if (counted <= held_)
            return true;
        if (!budget_ || !budget_->take(counted - held_))
            return false;
        held_ = counted;
        return true;
    }
    void release() {
        if (budget_ && held_)
            budget_->give(held_);
        held_ = 0;
    }

  private:
    BufferBudget* budget_ = nullptr;
    std::size_t held_ = 0;
};

}  // namespace dero::server::transports
