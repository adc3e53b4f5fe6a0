#pragma once

// The accept loop of both transports: answering a client over the
// connection cap, and pausing when the process is out of file descriptors.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/system/error_code.hpp>

namespace dero::server::transports {

struct ServerState;

// The error text of a connection over the cap, on either transport.
inline constexpr std::string_view kTooManyConnections = "Conexões demais abertas; tente mais tarde";

// Accepts connections on `acceptor` until it closes: a client over the
// connection cap is sent what `refusal` makes and closed, any other is given
// to `serve`.
// When accept() fails for want of descriptors or memory (EMFILE, ENFILE,
// ENOBUFS, ENOMEM) accepting pauses a moment, on `pause`, instead of finding
// the same failure again at once (a spin); that is said on standard error
// once a minute at most.
void accept_connections(const std::shared_ptr<ServerState>& state,
                        boost::asio::ip::tcp::acceptor& acceptor, boost::asio::steady_timer& pause,
                        std::function<std::string()> refusal,
                        std::function<void(boost::asio::ip::tcp::socket)> serve);

}  // namespace dero::server::transports
