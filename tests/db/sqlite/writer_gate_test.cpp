/*
 * Tests a WriterGate that hands out one writing turn at a time through acquire and release, with a
 * timeout on each acquire. One test checks that queued writers get their turns in the order they
 * arrived, with waiting() reporting the queue length. Another checks that a writer whose wait
 * timed out leaves no place in the queue.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "db/sqlite/writer_gate.hpp"

namespace dero::db::sqlite::engine {
namespace {

using namespace std::chrono_literals;

// Polls every millisecond for about five seconds until n writers are queued. Waiting here before
// the next thread starts is what fixes the arrival order the first test expects.
void wait_until_waiting(WriterGate& gate, std::size_t n) {
    for (int i = 0; i < 5000 && gate.waiting() != n; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(gate.waiting(), n);
}

TEST(WriterGate, TurnsGoInArrivalOrder) {
    WriterGate gate;
    ASSERT_TRUE(gate.acquire(1s));
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i) {
        writers.emplace_back([&, i] {
            ASSERT_TRUE(gate.acquire(30s));
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            gate.release();
        });
        wait_until_waiting(gate, static_cast<std::size_t>(i + 1));
    }
    gate.release();
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(gate.waiting(), 0u);
}

TEST(WriterGate, AWaitThatRanOutGivesItsTurnAway) {
    WriterGate gate;
    ASSERT_TRUE(gate.acquire(1s));
    // The failed 20 ms acquire must not stay queued, so waiting() is back to 0 and a 0 ms acquire
    // after release succeeds at once.
    EXPECT_FALSE(gate.acquire(20ms));  // the holder is still writing
    EXPECT_EQ(gate.waiting(), 0u);
    gate.release();
    // The abandoned turn is skipped: the next writer does not wait for it.
    EXPECT_TRUE(gate.acquire(0ms));
    gate.release();
    EXPECT_TRUE(gate.acquire(0ms));
}

}  // namespace
}  // namespace dero::db::sqlite::engine
