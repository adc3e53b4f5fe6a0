#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "errors/error_kind.hpp"
#include "server/rpc/method_table.hpp"

namespace dero::server::rpc {

// Counters of the remote interface for GET /metrics: calls, errors and
// latency per method, database errors, and every error reply by kind.
// Updated from any thread without locks.
class Metrics {
  public:
    static constexpr std::array<double, 10> kBucketsSeconds = {0.001, 0.005, 0.01, 0.05, 0.1,
                                                               0.25,  0.5,   1,    5,    30};

    explicit Metrics(const MethodTable& table);

    void record_call(const Method& method, std::chrono::nanoseconds latency, bool failed);
    void record_database_error() { database_errors_.fetch_add(1, std::memory_order_relaxed); }
    // One error reply of this kind, whatever refused it (a method, the
    // decoding, a limit of the server).
    void record_refusal(ErrorKind kind) {
        refusals_[static_cast<std::size_t>(kind)].fetch_add(1, std::memory_order_relaxed);
    }

    std::uint64_t calls(const Method& method) const;
    std::uint64_t errors(const Method& method) const;
    std::uint64_t database_errors() const { return database_errors_.load(); }
    std::uint64_t refusals(ErrorKind kind) const {
        return refusals_[static_cast<std::size_t>(kind)].load();
    }

    // Prometheus text exposition; `extra` is appended as it is (gauges the
    // caller owns, such as open sessions).
    std::string render(const std::string& extra = {}) const;

  private:
    struct PerMethod {
        std::atomic<std::uint64_t> calls{0};
        std::atomic<std::uint64_t> errors{0};
        std::atomic<std::uint64_t> latency_ns{0};
        std::array<std::atomic<std::uint64_t>, kBucketsSeconds.size()> buckets{};
    };
    const MethodTable& table_;
    std::unique_ptr<PerMethod[]> per_method_;
    std::atomic<std::uint64_t> database_errors_{0};
    std::array<std::atomic<std::uint64_t>, kErrorKindCount> refusals_{};
};

}  // namespace dero::server::rpc
