/*
 * Runs the accept loop for both transports. Each completion arms the next accept, counts the
 * socket against the connection cap, and either hands it to serve or writes the refusal and closes
 * it. On descriptor or memory exhaustion, the next accept waits for a timer instead, and a report
 * goes to standard error at most once per minute. The loop ends when the accept is aborted or the
 * acceptor is closed.
 */
#include "server/transports/accept_control.hpp"

#include <cerrno>
#include <chrono>
#include <iostream>

#include <boost/asio/write.hpp>

#include "server/transports/server_state.hpp"

namespace dero::server::transports {

namespace asio = boost::asio;

namespace {

constexpr auto kPause = std::chrono::milliseconds(100);
constexpr auto kReportEvery = std::chrono::minutes(1);

bool out_of_resources(const boost::system::error_code& ec) {
    // Only system-category errno values are compared.
    if (ec.category() != boost::system::system_category())
        return false;
    switch (ec.value()) {
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            return true;
        default:
            return false;
    }
}

// Writes what fits of `bytes` without waiting, then closes the socket.
void send_and_close(asio::ip::tcp::socket socket, std::string_view bytes) {
    boost::system::error_code ec;
    // Non-blocking, so a full send buffer ends the write with an error instead of stalling the
    // thread. The part that did not fit is dropped.
    socket.non_blocking(true, ec);
    asio::write(socket, asio::buffer(bytes.data(), bytes.size()), ec);
    // What the client already sent is read first: closing with unread input
    // would reset the connection and could lose the answer.
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    char sink[4096];
    // At most 16 reads of 4 KiB. The first error ends the loop, and in non-blocking mode that
    // includes having nothing left to read.
    for (int i = 0; i < 16 && !ec; ++i)
        socket.read_some(asio::buffer(sink), ec);
    socket.close(ec);
}

// After a failed accept(): when it failed for want of resources, calls
// `resume` after a pause and returns true.
bool pause_accepting(const std::shared_ptr<ServerState>& state, asio::steady_timer& timer,
                     const boost::system::error_code& ec, std::function<void()> resume) {
    if (!out_of_resources(ec))
        return false;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // A stored 0 means nothing has been reported yet. The compare-exchange lets only one of
    // several failures at the same moment claim the minute's report.
    auto last = state->accept_pause_reported.load();
    if ((last == 0 || now - std::chrono::steady_clock::duration(last) >= kReportEvery) &&
        state->accept_pause_reported.compare_exchange_strong(last, now.count())) {
        std::cerr << "dero-mobile: cannot accept connections: " << ec.message() << " ("
                  << state->connections.load()
                  << " open); accepting pauses until descriptors are free" << std::endl;
    }
    timer.expires_after(kPause);
    timer.async_wait([resume = std::move(resume)](const boost::system::error_code& wait_ec) {
        if (!wait_ec)
            resume();
    });
    return true;
}

}  // namespace

void accept_connections(const std::shared_ptr<ServerState>& state,
                        asio::ip::tcp::acceptor& acceptor, asio::steady_timer& pause,
                        std::function<std::string()> refusal,
                        std::function<void(asio::ip::tcp::socket)> serve) {
    acceptor.async_accept(
        state->loop_for_connection(),
        [state, &acceptor, &pause, refusal = std::move(refusal), serve = std::move(serve)](
            const boost::system::error_code& ec, asio::ip::tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor.is_open())
                return;
            auto again = [state, &acceptor, &pause, refusal, serve] {
                accept_connections(state, acceptor, pause, refusal, serve);
            };
            if (pause_accepting(state, pause, ec, again))
                return;
            if (!ec) {
                // fetch_add returns the old count. With a cap of 100 and 100 open, the old value
                // 100 ≥ 100, so the increment is undone and the client is refused.
                if (state->connections.fetch_add(1) >= state->settings.max_connections) {
                    state->connections.fetch_sub(1);
                    send_and_close(std::move(socket), refusal());
                } else {
                    serve(std::move(socket));
                }
            }
            // Armed again after other accept errors as well, so one failed accept does not end the
            // loop.
            again();
        });
}

}  // namespace dero::server::transports
