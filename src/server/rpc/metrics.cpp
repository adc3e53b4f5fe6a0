/*
 * Keeps lock-free per-method counters in an array indexed by Method::id, plus totals for database
 * errors and for refusals by ErrorKind, and renders them as Prometheus text. The array is sized
 * from the table when Metrics is built, so every row must be declared before that. The record
 * helpers only add with relaxed ordering, and render reads whatever values are current.
 */
#include "server/rpc/metrics.hpp"

#include <fmt/format.h>

namespace dero::server::rpc {

Metrics::Metrics(const MethodTable& table)
    : table_(table), per_method_(std::make_unique<PerMethod[]>(table.size())) {}

void Metrics::record_call(const Method& method, std::chrono::nanoseconds latency, bool failed) {
    auto& m = per_method_[method.id];
    m.calls.fetch_add(1, std::memory_order_relaxed);
    if (failed)
        m.errors.fetch_add(1, std::memory_order_relaxed);
    m.latency_ns.fetch_add(static_cast<std::uint64_t>(latency.count()), std::memory_order_relaxed);
    const double seconds = std::chrono::duration<double>(latency).count();
    // Buckets are cumulative: a call adds to every bucket whose bound it does not exceed. So 0.03
    // s increments the seven buckets from 0.05 up to 30, and a call over 30 s reaches none and
    // shows only in the +Inf count.
    for (std::size_t i = 0; i < kBucketsSeconds.size(); ++i)
        if (seconds <= kBucketsSeconds[i])
            m.buckets[i].fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t Metrics::calls(const Method& method) const {
    return per_method_[method.id].calls.load();
}

std::uint64_t Metrics::errors(const Method& method) const {
    return per_method_[method.id].errors.load();
}

std::string Metrics::render(const std::string& extra) const {
    // Each metric family is collected in its own string so that its HELP and TYPE lines precede
    // all its samples. The three strings are then joined.
    std::string calls, errors, latency;
    calls += "# HELP dero_rpc_calls_total Remote calls answered, by method.\n";
    calls += "# TYPE dero_rpc_calls_total counter\n";
    errors += "# HELP dero_rpc_errors_total Remote calls answered with an error, by method.\n";
    errors += "# TYPE dero_rpc_errors_total counter\n";
    latency += "# HELP dero_rpc_latency_seconds Time to run a remote call, by method.\n";
    latency += "# TYPE dero_rpc_latency_seconds histogram\n";
    for (const auto& method : table_.methods()) {
        const auto& m = per_method_[method->id];
        const auto n = m.calls.load(std::memory_order_relaxed);
        if (n == 0)
            continue;  // keep the page short: only methods that ran
        const auto& name = method->name;
        calls += fmt::format("dero_rpc_calls_total{{method=\"{}\"}} {}\n", name, n);
        errors += fmt::format("dero_rpc_errors_total{{method=\"{}\"}} {}\n", name,
                              m.errors.load(std::memory_order_relaxed));
        for (std::size_t i = 0; i < kBucketsSeconds.size(); ++i)
            latency +=
                fmt::format("dero_rpc_latency_seconds_bucket{{method=\"{}\",le=\"{}\"}} {}\n", name,
                            kBucketsSeconds[i], m.buckets[i].load());
        // +Inf equals the call count, since every call falls under it.
        latency += fmt::format("dero_rpc_latency_seconds_bucket{{method=\"{}\",le=\"+Inf\"}} {}\n",
                               name, n);
        // latency_ns is kept in nanoseconds and converted here to seconds with six decimals.
        latency += fmt::format("dero_rpc_latency_seconds_sum{{method=\"{}\"}} {:.6f}\n", name,
                               static_cast<double>(m.latency_ns.load()) / 1e9);
        latency += fmt::format("dero_rpc_latency_seconds_count{{method=\"{}\"}} {}\n", name, n);
    }
    std::string out = calls + errors + latency;
    out += "# HELP dero_database_errors_total Database errors raised by remote calls.\n";
    out += "# TYPE dero_database_errors_total counter\n";
    out += fmt::format("dero_database_errors_total {}\n", database_errors_.load());
    out += "# HELP dero_refusals_total Error replies sent, by kind of error.\n";
    out += "# TYPE dero_refusals_total counter\n";
    // Every kind is printed, zero or not, unlike the methods above.
    for (const ErrorKind kind : kErrorKinds)
        out += fmt::format("dero_refusals_total{{kind=\"{}\"}} {}\n", error_kind_name(kind),
                           refusals(kind));
    out += extra;
    return out;
}

}  // namespace dero::server::rpc
