#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/rpc/method_table.hpp"
#include "server/rpc/metrics.hpp"
#include "server/session/session_manager.hpp"
#include "server/transports/server_settings.hpp"

namespace dero::server::transports {

// Answer of GET /health: whether the database can be reached, and why not.
using HealthCheck = std::function<std::pair<bool, std::string>()>;

struct ServerState;

// A port that cannot be listened on (in use, not allowed, no such address).
class ListenError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The RPC server: the HTTP service and the TCP transport over one method
// table and one session table. start() and stop() may be repeated.
class RpcServer {
  public:
    RpcServer(const rpc::MethodTable& table, session::SessionManager& sessions,
              HealthCheck health = {});
    ~RpcServer();
    RpcServer(const RpcServer&) = delete;
    RpcServer& operator=(const RpcServer&) = delete;

    // Binds both ports and starts serving. Throws ListenError when a port
    // cannot be listened on, std::runtime_error when TLS cannot be set up;
    // both with a clear message.
    void start(const ServerSettings& settings);
    // Stops listening; requests that still arrive on open connections are
    // answered 503.
    void stop_accepting();
    // Stops listening and closes every connection: idle ones at once, those
    // serving a call after its reply (waiting a few seconds at most).
    void stop();
    bool running() const;

    std::uint16_t http_port() const;  // as bound (useful with port 0)
    std::uint16_t tcp_port() const;
    rpc::Metrics& metrics();

  private:
    const rpc::MethodTable& table_;
    session::SessionManager& sessions_;
    HealthCheck health_;
    std::unique_ptr<rpc::Metrics> metrics_;
    std::shared_ptr<ServerState> state_;
    std::vector<std::thread> io_threads_;
};

}  // namespace dero::server::transports
