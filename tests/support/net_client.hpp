#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dero::test {

struct HttpResponse {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string header(const std::string& lower_name) const {
        auto it = headers.find(lower_name);
        return it == headers.end() ? std::string() : it->second;
    }
    // The id of "Pragma: dssession=<id>,..." or "".
    std::string session_id() const;
};

// A blocking TCP connection to 127.0.0.1 with a timeout on every read and
// write (throws std::runtime_error on failure or timeout).
class Socket {
  public:
    explicit Socket(std::uint16_t port,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    void send(std::string_view bytes);
    // Up to `max` bytes; empty when the peer closed.
    std::string receive_some(std::size_t max = 65536);
    std::string receive_exactly(std::size_t n);
    // True when the peer has closed (reads EOF or a reset within the timeout).
    bool closed_by_peer();

  private:
    int fd_ = -1;
};

// An HTTP/1.1 client on one keep-alive connection.
class HttpClient {
  public:
    explicit HttpClient(std::uint16_t port) : socket_(port) {}

    HttpResponse request(std::string_view method, std::string_view target,
                         std::string_view body = {},
                         const std::map<std::string, std::string>& headers = {});
    HttpResponse get(std::string_view target,
                     const std::map<std::string, std::string>& headers = {}) {
        return request("GET", target, {}, headers);
    }
    // Reads one response after bytes sent by hand.
    HttpResponse read_response();
    Socket& socket() { return socket_; }

  private:
    Socket socket_;
    std::string pending_;
};

// Every byte of `value` but letters, digits, '_' and '-' as %XX, for one path
// segment ("." travels as %2E, "/" as %2F).
std::string percent_encoded(std::string_view value);

// `value` as a JSON string: quotes, backslashes and control characters
// escaped, every other byte as it is (invalid UTF-8 included).
std::string json_quoted(std::string_view value);

// {"execute":{"TServerMethods1.<method>":[<arguments, already JSON>]}}
std::string tcp_call_json(std::string_view method, const std::vector<std::string>& json_arguments);

// The TCP transport's framing: 4-byte big-endian length, then the bytes.
class FramedClient {
  public:
    explicit FramedClient(std::uint16_t port) : socket_(port) {}
    std::string call(std::string_view json);
    void send_frame(std::string_view bytes);
    std::string read_frame();
    Socket& socket() { return socket_; }

  private:
    Socket socket_;
};

}  // namespace dero::test
