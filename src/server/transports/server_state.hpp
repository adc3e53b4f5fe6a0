#pragma once

// What every connection of a running server shares. Internal to the
// transports.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/transports/buffer_budget.hpp"
#include "server/transports/rpc_server.hpp"

namespace dero::server::transports {

// A connection the server can close when it stops.
class Closable {
  public:
    virtual ~Closable() = default;
    virtual void close() = 0;
};

struct ServerState {
    const rpc::MethodTable& table;
    session::SessionManager& sessions;
    rpc::Metrics& metrics;
    const HealthCheck& health;
    ServerSettings settings;
    // One event loop per I/O thread: a connection lives on one of them, so
    // its handlers never need a strand and never wake another I/O thread.
    // The acceptors live on the first.
    std::vector<std::unique_ptr<boost::asio::io_context>> loops;
    // Keep the I/O threads running while connections wait for workers.
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> loop_work;
    std::atomic<std::size_t> next_loop{0};
    std::optional<boost::asio::ssl::context> tls;
    std::optional<boost::asio::ip::tcp::acceptor> http_acceptor;
    std::optional<boost::asio::ip::tcp::acceptor> tcp_acceptor;
    // Pauses of the accept loops when descriptors run out (accept_control).
    std::optional<boost::asio::steady_timer> http_accept_pause;
    std::optional<boost::asio::steady_timer> tcp_accept_pause;
    std::atomic<std::chrono::steady_clock::rep> accept_pause_reported{0};
    std::atomic<std::size_t> connections{0};
    std::atomic<bool> stopping{false};
    BufferBudget buffers;

    std::mutex open_mutex;
    std::unordered_set<std::shared_ptr<Closable>> open;

    ServerState(const rpc::MethodTable& t, session::SessionManager& s, rpc::Metrics& m,
                const HealthCheck& h, ServerSettings settings_)
        : table(t),
          sessions(s),
          metrics(m),
          health(h),
          settings(std::move(settings_)),
          buffers(settings.buffer_limit) {
        const std::size_t n = std::max<std::size_t>(1, settings.io_threads);
        for (std::size_t i = 0; i < n; ++i) {
            loops.push_back(std::make_unique<boost::asio::io_context>(1));
            loop_work.push_back(boost::asio::make_work_guard(*loops.back()));
        }
        http_accept_pause.emplace(accept_loop());
        tcp_accept_pause.emplace(accept_loop());
    }

    boost::asio::io_context& accept_loop() { return *loops.front(); }
    // The loop a new connection lives on, in turn.
    boost::asio::io_context& loop_for_connection() {
        return *loops[next_loop.fetch_add(1) % loops.size()];
    }

    void track(const std::shared_ptr<Closable>& c) {
        std::lock_guard lock(open_mutex);
        open.insert(c);
    }
    void untrack(const std::shared_ptr<Closable>& c) {
        std::lock_guard lock(open_mutex);
        open.erase(c);
    }
    // Gauges of /metrics that the transports own.
    std::string gauges() const;
};

// Accept loops; each takes its acceptor from the state.
void accept_http(const std::shared_ptr<ServerState>& state);
void accept_tcp(const std::shared_ptr<ServerState>& state);

}  // namespace dero::server::transports
