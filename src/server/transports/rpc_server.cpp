/*
 * Runs the RPC server's life cycle around one ServerState per run. start builds the state: it sets
 * up the optional TLS context, opens the HTTP and optional TCP acceptors on the accept loop,
 * queues the accept handlers, then starts one thread per I/O loop. stop_accepting sets `stopping`,
 * closes the acceptors on that loop and waits until their last handlers have run. stop then closes
 * the tracked connections, waits briefly for them, stops and joins the loops, and runs any
 * leftover handlers so the state can go. Because start begins with stop, calling it again replaces
 * the running server.
 */
#include "server/transports/rpc_server.hpp"

#include <future>
#include <iostream>
#include <stdexcept>

#include <fmt/format.h>
#include <boost/asio/post.hpp>

#include "server/transports/server_state.hpp"

namespace dero::server::transports {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

std::string ServerState::gauges() const {
    // Prometheus text exposition. Each value is read separately, so the four are not one
    // consistent snapshot.
    return fmt::format(
        "# HELP dero_sessions Open client sessions.\n# TYPE dero_sessions gauge\n"
        "dero_sessions {}\n"
        "# HELP dero_server_modules Live server modules (each with its database connection).\n"
        "# TYPE dero_server_modules gauge\ndero_server_modules {}\n"
        "# HELP dero_calls_in_flight Calls queued or running.\n"
        "# TYPE dero_calls_in_flight gauge\ndero_calls_in_flight {}\n"
        "# HELP dero_connections Open HTTP and TCP connections.\n"
        "# TYPE dero_connections gauge\ndero_connections {}\n",
        sessions.session_count(), sessions.modules_alive(), sessions.calls_in_flight(),
        connections.load());
}

namespace {

tcp::acceptor open_acceptor(asio::io_context& io, const std::string& address, std::uint16_t port,
                            const char* what) {
    boost::system::error_code ec;
    // make_address takes numeric addresses only; a host name is refused here.
    auto ip = asio::ip::make_address(address, ec);
    if (ec)
        throw ListenError(fmt::format("Invalid bind address '{}'", address));
    tcp::endpoint endpoint(ip, port);
    tcp::acceptor acceptor(io);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    // A busy port gets its own message; every other failure reports the system's text.
    if (ec == asio::error::address_in_use)
        throw ListenError(fmt::format("Port {} ({}) is already in use on {}", port, what, address));
    if (ec)
        throw ListenError(
            fmt::format("Cannot listen for {} on {}:{}: {}", what, address, port, ec.message()));
    return acceptor;
}

// Runs an I/O thread's loop. A handler that throws (memory ran out where no
// connection catches it) loses its connection, never the process.
void run_loop(asio::io_context& loop) {
    for (;;) {
        try {
            // run() returns once the loop is stopped or out of work. After an exception the loop
            // is entered again, so the remaining connections keep running.
            loop.run();
            return;
        } catch (const std::exception& e) {
            std::cerr << "dero-mobile: a connection failed: " << e.what() << std::endl;
        }
    }
}

}  // namespace

RpcServer::RpcServer(const rpc::MethodTable& table, session::SessionManager& sessions,
                     HealthCheck health)
    : table_(table),
      sessions_(sessions),
      health_(std::move(health)),
      metrics_(std::make_unique<rpc::Metrics>(table)) {}

RpcServer::~RpcServer() {
    stop();
}

void RpcServer::start(const ServerSettings& settings) {
    stop();
    auto state = std::make_shared<ServerState>(table_, sessions_, *metrics_, health_, settings);
    if (settings.tls_enabled()) {
        try {
            state->tls.emplace(asio::ssl::context::tls_server);
            state->tls->set_options(asio::ssl::context::default_workarounds |
                                    asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                                    asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
            state->tls->use_certificate_chain_file(settings.tls_certificate_file);
            // With no key file given, the key is read from the certificate file, which must then
            // hold both in PEM.
            state->tls->use_private_key_file(settings.tls_private_key_file.empty()
                                                 ? settings.tls_certificate_file
                                                 : settings.tls_private_key_file,
                                             asio::ssl::context::pem);
        } catch (const std::exception& e) {
            // Every TLS setup failure surfaces as a runtime_error naming TLS.
            throw std::runtime_error(std::string("Cannot set up TLS: ") + e.what());
        }
    }
    state->http_acceptor.emplace(
        open_acceptor(state->accept_loop(), settings.bind_address, settings.http_port, "HTTP"));
    if (settings.tcp_enabled)
        state->tcp_acceptor.emplace(
            open_acceptor(state->accept_loop(), settings.bind_address, settings.tcp_port, "TCP"));
    // Handlers are only queued here; they run once the loop threads start.
    accept_http(state);
    if (state->tcp_acceptor)
        accept_tcp(state);
    state_ = state;
    for (auto& loop : state->loops)
        io_threads_.emplace_back([state, &loop = *loop] { run_loop(loop); });
}

void RpcServer::stop_accepting() {
    // exchange makes this run once and raises the flag the connections read.
    if (!state_ || state_->stopping.exchange(true))
        return;
    // On the I/O threads, where the accept loops run.
    auto state = state_;
    std::promise<void> closed;
    // Capturing by reference is sound because this function waits on the promise before its locals
    // go.
    asio::post(state->accept_loop(), [&] {
        boost::system::error_code ec;
        if (state->http_acceptor)
            state->http_acceptor->close(ec);
        if (state->tcp_acceptor)
            state->tcp_acceptor->close(ec);
        // Cancelling the pauses ends an accept loop that is waiting out a pause rather than
        // blocked in accept.
        state->http_accept_pause->cancel();
        state->tcp_accept_pause->cancel();
        closed.set_value();
    });
    closed.get_future().wait();
    // Closing queued the accept loops' last handlers (operation aborted) on
    // the same loop; once this runs behind them they have let go of the state.
    std::promise<void> drained;
    asio::post(state->accept_loop(), [&] { drained.set_value(); });
    drained.get_future().wait();
}

void RpcServer::stop() {
    if (!state_)
        return;
    stop_accepting();
    auto state = std::move(state_);
    // Idle connections close now; busy ones after their reply.
    std::vector<std::shared_ptr<Closable>> open;
    {
        std::lock_guard lock(state->open_mutex);
        open.assign(state->open.begin(), state->open.end());
    }
    for (auto& c : open)
        c->close();
    open.clear();  // the connections go away as they finish
    // Waits at most 300 × 10 ms = 3 s for connections to close, then stops the loops regardless.
    for (int i = 0; i < 300 && state->connections.load() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (auto& loop : state->loops)
        loop->stop();
    for (auto& t : io_threads_)
        t.join();
    io_threads_.clear();
    // Handlers that became ready while the loops stopped run now, so that
    // none is left holding the state (which owns the loops) when it goes.
    for (auto& loop : state->loops) {
        // restart is needed because poll on a stopped io_context returns without running anything.
        loop->restart();
        loop->poll();
    }
    {
        std::lock_guard lock(state->open_mutex);
        // Drops any connections still tracked, so the state's last references go with this
        // function.
        state->open.clear();
    }
}

bool RpcServer::running() const {
    return state_ != nullptr;
}

std::uint16_t RpcServer::http_port() const {
    // Reports 0 when the server is not running or has no HTTP acceptor.
    return state_ && state_->http_acceptor ? state_->http_acceptor->local_endpoint().port() : 0;
}

std::uint16_t RpcServer::tcp_port() const {
    return state_ && state_->tcp_acceptor ? state_->tcp_acceptor->local_endpoint().port() : 0;
}

rpc::Metrics& RpcServer::metrics() {
    return *metrics_;
}

}  // namespace dero::server::transports
