#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace dero::server::transports {

// How the transports listen and what they accept. The defaults keep existing
// clients working: plain HTTP and TCP, no authentication, every address.
struct ServerSettings {
    std::string bind_address = "0.0.0.0";
    std::uint16_t http_port = 211;  // 0: any free port (tests)
    std::uint16_t tcp_port = 212;   // 0: any free port (tests)
    bool tcp_enabled = true;

    std::size_t body_limit = 64u << 20;    // bytes of a request body or TCP frame
    std::size_t header_limit = 16u << 10;  // bytes of a request's header block
    // Bytes that requests of every connection together may hold while they
    // arrive and while their calls run (see buffer_budget.hpp).
    std::size_t buffer_limit = 256u << 20;
    // Time to receive a whole request once its first byte arrived, and to
    // send a reply.
    std::chrono::milliseconds read_timeout = std::chrono::seconds(30);
    // Time a connection may wait for its next request.
    std::chrono::milliseconds idle_timeout = std::chrono::seconds(120);
    std::size_t max_connections = 4096;
    std::size_t io_threads = 2;

    // TLS on the HTTP port when both files are given (PEM).
    std::string tls_certificate_file;
    std::string tls_private_key_file;
    // HTTP Basic authentication when a user is given.
    std::string basic_user;
    std::string basic_password;

    bool tls_enabled() const { return !tls_certificate_file.empty(); }
    bool auth_enabled() const { return !basic_user.empty(); }
};

}  // namespace dero::server::transports
