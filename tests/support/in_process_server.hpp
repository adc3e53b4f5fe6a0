#pragma once

// The real method table, sessions and transports inside the test process,
// listening on ephemeral loopback ports: for tests of methods over the wire
// that need to look into the database the methods write.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "server/rpc/method_table.hpp"
#include "server/session/session_manager.hpp"
#include "server/transports/rpc_server.hpp"

namespace dero::test {

class InProcessServer {
  public:
    // `bind` attaches the handlers under test to the whole remote interface.
    InProcessServer(const std::function<void(server::rpc::MethodTable&)>& bind,
                    server::session::ModuleContext context)
        : table_(server::rpc::remote_interface()) {
        bind(table_);
        sessions_ = std::make_unique<server::session::SessionManager>(
            std::move(context), server::session::SessionSettings{});
        server_ = std::make_unique<server::transports::RpcServer>(table_, *sessions_);
        server::transports::ServerSettings settings;
        settings.bind_address = "127.0.0.1";
        settings.http_port = 0;
        settings.tcp_port = 0;
        server_->start(settings);
    }
    ~InProcessServer() {
        server_->stop();
        sessions_->stop(std::chrono::seconds(5));
    }
    InProcessServer(const InProcessServer&) = delete;
    InProcessServer& operator=(const InProcessServer&) = delete;

    std::uint16_t http_port() const { return server_->http_port(); }

  private:
    server::rpc::MethodTable table_;
    std::unique_ptr<server::session::SessionManager> sessions_;
    std::unique_ptr<server::transports::RpcServer> server_;
};

}  // namespace dero::test
