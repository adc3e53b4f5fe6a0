#pragma once

// Calls timed from several sessions at once, for the benchmarks that report
// p50 and p99 of one call as its client saw it.
//
//   auto f = bench::time_sessions<Client>(state, calls,
//       [&](std::size_t s) { return std::make_unique<Client>(...); },  // warm-up call inside
//       [&](Client& c, std::size_t s, std::int64_t i) { c.call(...); });

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dero::bench {

struct Figures {
    double p50 = 0, p99 = 0;  // milliseconds
    std::size_t calls = 0;
};

// state.range(0) sessions: every client is made (and may make an untimed
// call) before the clock starts, then each makes `calls` timed calls (i from
// 0) on a thread of its own. Sets the manual iteration time and the p50_ms
// and p99_ms counters; nullopt (and the benchmark skipped with the error)
// when a call failed.
template <class Client, class Make, class Call>
std::optional<Figures> time_sessions(benchmark::State& state, std::int64_t calls, Make make,
                                     Call call) {
    const auto sessions = static_cast<std::size_t>(state.range(0));
    std::vector<double> latencies;
    std::mutex mutex;
    std::string failure;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Client>> clients;
        for (std::size_t s = 0; s < sessions; ++s)
            clients.push_back(make(s));
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (std::size_t s = 0; s < sessions; ++s)
            threads.emplace_back([&, s] {
                std::vector<double> own;
                try {
                    for (std::int64_t i = 0; i < calls; ++i) {
                        const auto t0 = std::chrono::steady_clock::now();
                        call(*clients[s], s, i);
                        own.push_back(std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - t0)
                                          .count());
                    }
                } catch (const std::exception& e) {
                    std::lock_guard lock(mutex);
                    failure = e.what();
                }
                std::lock_guard lock(mutex);
                latencies.insert(latencies.end(), own.begin(), own.end());
            });
        for (auto& t : threads)
            t.join();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (!failure.empty() || latencies.empty()) {
        state.SkipWithError(failure.empty() ? "no call timed" : failure.c_str());
        return std::nullopt;
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        return latencies[std::min(
            latencies.size() - 1,
            static_cast<std::size_t>(q * static_cast<double>(latencies.size())))];
    };
    const Figures f{at(0.50), at(0.99), latencies.size()};
    state.counters["p50_ms"] = f.p50;
    state.counters["p99_ms"] = f.p99;
    return f;
}

}  // namespace dero::bench
