#include "service/rpc_client.hpp"

#include <stdexcept>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace dero::service {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

std::string percent_encode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        // Unreserved characters pass through; every other byte becomes %XX, for example a space
        // becomes %20 and '/' becomes %2F, so an argument cannot add path segments.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

RemoteReply call_remote(const std::string& url, const std::string& method,
                        const std::vector<std::string>& args, const std::string& body,
                        const std::string& session) {
    constexpr std::string_view kScheme = "http://";
    if (url.rfind(kScheme, 0) != 0)
        throw std::runtime_error("the URL must start with http://");
    std::string rest = url.substr(kScheme.size());
    rest = rest.substr(0, rest.find('/'));
    std::string host = rest, port = "211";
    if (auto colon = rest.rfind(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    std::string target = "/datasnap/rest/TServerMethods1/" + percent_encode(method);
    for (const auto& a : args)
        target += "/" + percent_encode(a);

    asio::io_context io;
    beast::tcp_stream stream(io);
    // One deadline for resolve-free connect, write and read together.
    stream.expires_after(std::chrono::minutes(5));
    asio::ip::tcp::resolver resolver(io);
    stream.connect(resolver.resolve(host, port));
    http::request<http::string_body> request(body.empty() ? http::verb::get : http::verb::post,
                                             target, 11);
    request.set(http::field::host, host);
    if (!session.empty())
        request.set(http::field::pragma, "dssession=" + session);
    if (!body.empty()) {
        request.body() = body;
        request.set(http::field::content_type, "application/json");
        request.prepare_payload();
    }
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Raised far above Beast's default limit, so large replies are read whole.
    parser.body_limit(1ull << 32);
    http::read(stream, buffer, parser);
    auto response = parser.release();
    RemoteReply reply;
    reply.status = static_cast<int>(response.result_int());
    reply.body = std::move(response.body());
    std::string pragma(response[http::field::pragma]);
    // For example, a header "dssession=abc,x" gives the session "abc".
    if (auto at = pragma.find("dssession="); at != std::string::npos) {
        reply.session = pragma.substr(at + 10);
        reply.session = reply.session.substr(0, reply.session.find(','));
    }
    beast::error_code ec;
    // Errors of the shutdown are ignored; the reply is already read.
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    return reply;
}

}  // namespace dero::service
