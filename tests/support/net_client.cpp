/*
 * Blocking loopback clients for tests that drive the server over its transports. Socket does raw
 * sends and reads with a poll timeout. HttpClient writes HTTP/1.1 requests and parses responses
 * from a buffer kept between calls. FramedClient adds and strips a 4-byte length prefix. The free
 * helpers build percent-encoded path segments, JSON strings and the TCP call envelope. The read
 * timeout lives in one variable shared by all sockets.
 */
#include "support/net_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace dero::test {

namespace {
// Shared by every Socket: each constructor overwrites it, so the last socket built sets the
// timeout for all.
std::chrono::milliseconds g_timeout{20000};
}

std::string HttpResponse::session_id() const {
    auto pragma = header("pragma");
    auto at = pragma.find("dssession=");
    if (at == std::string::npos)
        return {};
    // The 10 skips "dssession=". For "dssession=12.34,dssessionexpires=1200" the id is "12.34";
    // with no comma it runs to the end.
    auto id = pragma.substr(at + 10);
    return id.substr(0, id.find(','));
}

Socket::Socket(std::uint16_t port, std::chrono::milliseconds timeout) {
    g_timeout = timeout;
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        throw std::runtime_error("connect to port " + std::to_string(port) +
                                 " failed: " + std::strerror(errno));
    }
    // Turns off Nagle so small requests go out at once instead of waiting to be coalesced.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

Socket::~Socket() {
    if (fd_ >= 0)
        ::close(fd_);
}

void Socket::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes writing to a closed peer fail with EPIPE, reported as an exception,
        // instead of raising SIGPIPE in the test process.
        auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("send failed: ") + std::strerror(errno));
        }
        // Partial sends are resumed with the unsent rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string Socket::receive_some(std::size_t max) {
    pollfd p{fd_, POLLIN, 0};
    // Only reads are bounded by the timeout. A poll result of 0 means nothing arrived within
    // g_timeout milliseconds.
    int r = ::poll(&p, 1, static_cast<int>(g_timeout.count()));
    if (r == 0)
        throw std::runtime_error("timed out waiting for the server");
    std::string buffer(max, '\0');
    auto n = ::recv(fd_, buffer.data(), max, 0);
    if (n < 0) {
        // A reset is treated as a close, so callers see an empty string either way.
        if (errno == ECONNRESET)
            return {};
        throw std::runtime_error(std::string("recv failed: ") + std::strerror(errno));
    }
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

std::string Socket::receive_exactly(std::size_t n) {
    std::string out;
    while (out.size() < n) {
        // Asks only for the bytes still missing, so no bytes of a following message are consumed.
        auto part = receive_some(n - out.size());
        if (part.empty())
            throw std::runtime_error("connection closed by the server");
        out += part;
    }
    return out;
}

bool Socket::closed_by_peer() {
    try {
        while (true) {
            // Drains any data still arriving until EOF or reset, which returns true. A timeout or
            // other error throws and is reported as false, meaning the peer kept the connection
            // open.
            auto part = receive_some();
            if (part.empty())
                return true;
        }
    } catch (const std::runtime_error&) {
        return false;
    }
}

HttpResponse HttpClient::request(std::string_view method, std::string_view target,
                                 std::string_view body,
                                 const std::map<std::string, std::string>& headers) {
    std::string request = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
    request += "Host: 127.0.0.1\r\n";
    for (auto& [k, v] : headers)
        request += k + ": " + v + "\r\n";
    // POST and PUT always carry Content-Length, even with an empty body, so the server does not
    // wait for a body. Other methods send it only when there is a body.
    if (!body.empty() || method == "POST" || method == "PUT")
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n";
    request += body;
    socket_.send(request);
    return read_response();
}

HttpResponse HttpClient::read_response() {
    std::size_t end;
    // pending_ may already hold bytes that followed the previous response, so the header search
    // starts there before reading more.
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
        auto part = socket_.receive_some();
        if (part.empty())
            throw std::runtime_error("connection closed before a response");
        pending_ += part;
    }
    HttpResponse response;
    std::string head = pending_.substr(0, end);
    // The 4 drops the blank-line terminator, leaving the body at the start of pending_.
    pending_.erase(0, end + 4);
    auto line_end = head.find("\r\n");
    auto status_line = head.substr(0, line_end);
    // Takes the 3 characters after the first space: "HTTP/1.1 200 OK" gives 200.
    response.status = std::stoi(status_line.substr(status_line.find(' ') + 1, 3));
    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
        auto next = head.find("\r\n", pos);
        if (next == std::string::npos)
            next = head.size();
        auto line = head.substr(pos, next - pos);
        auto colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            for (auto& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            auto value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            // Names are lower-cased and leading spaces are stripped from values. A repeated header
            // keeps its last value.
            response.headers[name] = value;
        }
        pos = next + 2;
    }
    std::size_t length = 0;
    if (auto cl = response.header("content-length"); !cl.empty())
        length = std::stoul(cl);
    // Without Content-Length the body is taken as empty; chunked bodies are not read.
    while (pending_.size() < length) {
        auto part = socket_.receive_some();
        if (part.empty())
            throw std::runtime_error("connection closed inside a body");
        pending_ += part;
    }
    response.body = pending_.substr(0, length);
    // Bytes past this body stay in pending_ for the next read_response on the same connection.
    pending_.erase(0, length);
    return response;
}

void FramedClient::send_frame(std::string_view bytes) {
    const auto n = static_cast<std::uint32_t>(bytes.size());
    // Big-endian length: a 300-byte payload gets the prefix bytes 00 00 01 2C.
    std::string frame{static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xFF),
                      static_cast<char>((n >> 8) & 0xFF), static_cast<char>(n & 0xFF)};
    frame += bytes;
    socket_.send(frame);
}

std::string FramedClient::read_frame() {
    auto header = socket_.receive_exactly(4);
    std::uint32_t n = (std::uint32_t(std::uint8_t(header[0])) << 24) |
                      (std::uint32_t(std::uint8_t(header[1])) << 16) |
                      (std::uint32_t(std::uint8_t(header[2])) << 8) | std::uint8_t(header[3]);
    // The 4 header bytes are reassembled in the same order, then exactly that many payload bytes
    // are read.
    return socket_.receive_exactly(n);
}

std::string percent_encoded(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
            c == '_' || c == '-') {
            out += c;
        } else {
            out += '%';
            // High nibble, then low nibble, in upper-case hex: "." (0x2E) becomes "%2E".
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::string json_quoted(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : value) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            out += "\\u00";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string tcp_call_json(std::string_view method, const std::vector<std::string>& json_arguments) {
    // The method name and arguments are inserted without escaping, so arguments must already be
    // JSON texts; they are joined by commas.
    std::string out = R"({"execute":{"TServerMethods1.)";
    out += method;
    out += R"(":[)";
    for (std::size_t i = 0; i < json_arguments.size(); ++i) {
        if (i > 0)
            out += ',';
        out += json_arguments[i];
    }
    return out + "]}}";
}

std::string FramedClient::call(std::string_view json) {
    send_frame(json);
    return read_frame();
}

}  // namespace dero::test
