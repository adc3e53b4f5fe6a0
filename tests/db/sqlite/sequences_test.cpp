/*
 * Tests a store that keeps named sequences in a SQLite file and hands out their values from blocks
 * it reserves ahead in that file. Each test works on a file in a fresh temporary directory,
 * creates sequences through one store and draws through the same or newly opened stores. Stores on
 * one file share nothing but the file, so the tests open several stores, use another thread or
 * process, or edit the file directly to see how a store copes with changes made by others.
 */
#include "db/sqlite/sequences.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "db/error.hpp"
#include "support/temp_dir.hpp"

namespace dero::db::sqlite::engine {
namespace {

using namespace std::chrono_literals;

class SequenceStoreTest : public ::testing::Test {
  protected:
    std::unique_ptr<SequenceStore> open() { return std::make_unique<SequenceStore>(file(), 5s); }
    std::filesystem::path file() const { return dir / "db.sequences"; }

    // What an administrator does by hand: writes the stored next value.
    void set_next_value(const std::string& name, std::int64_t next) {
        // Writes through a raw SQLite connection of its own, beside any open store, as an outside
        // edit would.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &raw), SQLITE_OK);
        const auto sql = "UPDATE dero_sequences SET next_value = " + std::to_string(next) +
                         " WHERE name = '" + name + "'";
        const int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr);
        // Read before closing, since the count belongs to this connection; the assertions come
        // after the close so a failure still leaves the connection closed.
        const int changed = sqlite3_changes(raw);
        sqlite3_close(raw);
        ASSERT_EQ(rc, SQLITE_OK);
        ASSERT_EQ(changed, 1);
    }

    // Returns the n values in the order they were drawn, all from one store.
    static std::vector<std::int64_t> draw(SequenceStore& store, int n, const char* name = "S") {
        std::vector<std::int64_t> values;
        for (int i = 0; i < n; ++i)
            values.push_back(store.next(name));
        return values;
    }

    test::TempDir dir;
};

TEST_F(SequenceStoreTest, DrawsFollowStartAndIncrementAcrossBlocks) {
    struct Case {
        std::int64_t start, increment;
    } cases[] = {{1, 1}, {10, -3}, {5, 10}, {2147483640, 1}};
    auto store = open();
    int n = 0;
    for (const auto& c : cases) {
        const auto name = "S" + std::to_string(++n);
        store->create(name, c.start, c.increment);
        // More than a few blocks' worth, drawn in a burst.
        const int draws = 3 * static_cast<int>(SequenceStore::default_block) + 7;
        for (int i = 0; i < draws; ++i)
            ASSERT_EQ(store->next(name), c.start + i * c.increment) << name << " draw " << i;
    }
}

TEST_F(SequenceStoreTest, ACrashLeavesAGapButNoValueIsDrawnTwice) {
    open()->create("S", 1, 1);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child draws 3 values, sends the last one through the pipe and leaves by _exit, which
    // runs no destructors, so the store never gets a chance to give anything back.
    if (child == 0) {
        // The process ends without closing anything, as in a crash.
        SequenceStore store(file(), 5s);
        std::int64_t last = 0;
        for (int i = 0; i < 3; ++i)
            last = store.next("S");
        const bool written = write(pipe_ends[1], &last, sizeof last) == sizeof last;
        _exit(written ? 0 : 1);
    }
    // Closing the parent's write end lets the read end at EOF if the child dies before writing.
    close(pipe_ends[1]);
    std::int64_t child_last = 0;
    const auto got = read(pipe_ends[0], &child_last, sizeof child_last);
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof child_last));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(child_last, 3);

    auto store = open();
    const auto after = draw(*store, 3);
    // The rest of the child's block is skipped, not reused: the next value lies beyond 3 but
    // within two blocks of it, and the new block gives three consecutive values.
    EXPECT_GT(after.front(), child_last);
    EXPECT_LT(after.front(), child_last + 2 * SequenceStore::largest_block);
    EXPECT_EQ(after.back(), after.front() + 2);
}

TEST_F(SequenceStoreTest, ACleanCloseGivesBackOnlyWhatNobodyReservedAfter) {
    open()->create("S", 1, 1);
    {
        auto store = open();
        EXPECT_EQ(draw(*store, 3).back(), 3);
    }
    auto first = open();
    // After a clean close the unused rest of the block is given back, so drawing resumes at 4.
    EXPECT_EQ(first->next("S"), 4);

    // A second store (as another process would) reserves after the first.
    auto second = open();
    const auto from_second = second->next("S");
    EXPECT_GT(from_second, 4);
    first.reset();  // its block is no longer the last: nothing given back
    auto third = open();
    const auto from_third = third->next("S");
    EXPECT_GT(from_third, from_second);
    std::set<std::int64_t> seen{4, from_second, from_third};
    // Interleaving draws from the second and third stores checks that their blocks never overlap
    // each other or the values already seen.
    for (auto* store : {third.get(), second.get(), third.get(), second.get()})
        for (auto v : draw(*store, 15))
            EXPECT_TRUE(seen.insert(v).second) << v << " drawn twice";
}

TEST_F(SequenceStoreTest, SettingTheStoredNextValueDropsTheReservedBlock) {
    auto store = open();
    store->create("S", 1, 1);
    EXPECT_EQ(store->next("S"), 1);
    // The store drops its reserved block once the stored value changes, whether the new value is
    // above the block or below it, as 500 is.
    set_next_value("S", 2147483648);
    EXPECT_EQ(draw(*store, 2), (std::vector<std::int64_t>{2147483648, 2147483649}));
    set_next_value("S", 500);
    EXPECT_EQ(store->next("S"), 500);
}

TEST_F(SequenceStoreTest, StoresOnOneFileNeverDrawTheSameValue) {
    open()->create("S", 1, 1);
    constexpr int kStores = 3, kDraws = 200;
    std::vector<std::vector<std::int64_t>> drawn(kStores);
    std::vector<std::thread> threads;
    for (int t = 0; t < kStores; ++t)
        threads.emplace_back([&, t] {
            // A store and connection of its own: only the file is shared.
            auto store = open();
            drawn[t] = draw(*store, kDraws);
        });
    for (auto& t : threads)
        t.join();
    std::set<std::int64_t> all;
    for (const auto& values : drawn) {
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        all.insert(values.begin(), values.end());
    }
    // Each thread's own values rise, and 600 distinct values across 600 draws means no value was
    // drawn twice.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kStores * kDraws));
}

TEST_F(SequenceStoreTest, DrawingStopsAtTheEndOfTheRange) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    auto store = open();
    store->create("UP", max - 2, 1);
    store->create("DOWN", min + 5, -2);
    EXPECT_EQ(draw(*store, 2, "UP"), (std::vector<std::int64_t>{max - 2, max - 1}));
    EXPECT_EQ(draw(*store, 2, "DOWN"), (std::vector<std::int64_t>{min + 5, min + 3}));
    // Each further draw fails again, showing the refusal persists once the range is exhausted.
    for (const char* name : {"UP", "DOWN"})
        for (int i = 0; i < 2; ++i) {
            try {
                store->next(name);
                ADD_FAILURE() << name << " drew past the end of its range";
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.code(), 8004) << e.what();
            }
        }
}

}  // namespace
}  // namespace dero::db::sqlite::engine
