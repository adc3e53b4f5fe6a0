/*
 * Serves REST calls over plain TCP or TLS, with one HttpConnection per accepted socket, all of
 * whose handlers run on its stream's executor. Each request follows the same chain. A TLS
 * handshake comes first, then read_request, then read_header, which checks the raw bytes before
 * Beast parses them. on_header checks the framing. read_body charges the body's growing capacity
 * to the shared BufferBudget. handle answers auth, /health and /metrics itself, resolves the
 * method, acquires a session and runs the call either inline or on the session's strand. send
 * writes the reply and then loops back to read_request, or goes to finish, which closes the socket
 * and untracks the connection. ServerState carries the settings, metrics, sessions, budget,
 * connection count and the set of tracked connections.
 */
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include "server/rpc/codec.hpp"
#include "server/transports/accept_control.hpp"
#include "server/transports/basic_auth.hpp"
#include "server/transports/call.hpp"
#include "server/transports/header_block.hpp"
#include "server/transports/request_body.hpp"
#include "server/transports/server_state.hpp"

namespace dero::server::transports {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::string_view kJson = "application/json; charset=utf-8";

// The session id a client sends in "Pragma: dssession=<id>,...".
std::string_view session_id_of(std::string_view pragma) {
    // Returns an empty view when the marker is absent.
    auto at = pragma.find("dssession=");
    if (at == std::string_view::npos)
        return {};
    // 10 is the length of "dssession=". For example "dssession=abc,dssessionexpires=9" yields
    // "abc".
    auto id = pragma.substr(at + 10);
    return id.substr(0, id.find_first_of(",; \t"));
}

template <typename Stream>
class HttpConnection : public Closable,
                       public std::enable_shared_from_this<HttpConnection<Stream>> {
  public:
    template <typename... Args>
    HttpConnection(std::shared_ptr<ServerState> state, Args&&... args)
        : state_(std::move(state)), stream_(std::forward<Args>(args)...) {}

    // stop() polls this count while it waits for connections to go, and it also feeds the
    // connection gauge.
    ~HttpConnection() override { state_->connections.fetch_sub(1); }

    void start() {
        // Moves the start onto the stream's executor. The captured shared_ptr keeps the connection
        // alive across every async step.
        asio::dispatch(executor(), [self = this->shared_from_this()] { self->handshake(); });
    }

    // Closes an idle connection at once; one that is serving a request is
    // closed after its reply (the server is stopping: no keep-alive).
    void close() override {
        asio::post(executor(), [self = this->shared_from_this()] {
            // A busy connection is left to finish. send turns keep-alive off once `stopping` is
            // set, so after its reply it goes to finish().
            if (self->busy_)
                return;
            beast::error_code ec;
            self->socket().shutdown(tcp::socket::shutdown_both, ec);
            self->socket().close(ec);
        });
    }

  private:
    // kTls is true for any Stream other than a plain tcp_stream.
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;
    static constexpr std::size_t kReadSize = 16 * 1024;

    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }
    tcp::socket& socket() { return lowest().socket(); }
    // The peer's address, as the per-address session cap counts it.
    std::string client_address() {
        beast::error_code ec;
        const auto peer = socket().remote_endpoint(ec);
        // Returns an empty string when the peer's address cannot be read, for example after a
        // reset.
        return ec ? std::string() : peer.address().to_string();
    }
    auto executor() { return lowest().get_executor(); }

    void handshake() {
        if constexpr (kTls) {
            // The TLS handshake is bounded by the read timeout.
            lowest().expires_after(state_->settings.read_timeout);
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        if (ec)
                                            return self->finish();
                                        self->read_request();
                                    });
        } else {
            read_request();
        }
    }

    void read_request() {
        // Marked idle so that close() may cut the connection while it waits for the next request.
        busy_ = false;
        if (state_->stopping)
            return finish();
        // A fresh parser per request, with its limits set before any byte is parsed.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(state_->settings.header_limit));
        parser_->body_limit(state_->settings.body_limit);
        // Move-assigning releases whatever the previous request still held. After a queued call
        // took the charge, this one holds nothing.
        charge_ = BufferCharge(state_->buffers);
        // Bytes left in buffer_ after the last parse are the start of the next request.
        if (buffer_.size() > 0) {
            // The next request is already coming (pipelined).
            lowest().expires_after(state_->settings.read_timeout);
            return read_header();
        }
        // Waiting for the next request: the idle timeout until its first
        // byte; from there the header must come within the read timeout.
        lowest().expires_after(state_->settings.idle_timeout);
        read_more_header(true);
    }

    // Reads until the header block is in, refuses folded lines, then lets
    // the parser take the header from the buffer.
    void read_header() {
        const auto& data = buffer_.data();
        const std::string_view bytes(static_cast<const char*>(data.data()), data.size());
        // The check runs on every read, so a folded line is refused as soon as it arrives rather
        // than once the whole block is in.
        switch (inspect_header_block(bytes)) {
            case HeaderBlock::Folded:
                return send_error(ErrorKind::BadArgument,
                                  "Linhas de cabeçalho dobradas não são aceitas", false);
            case HeaderBlock::Complete:
                // By now the whole header block is already in buffer_, so the parser takes the
                // header from there.
                return http::async_read_header(
                    stream_, buffer_, *parser_,
                    [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                        self->on_header(ec);
                    });
            case HeaderBlock::Incomplete:
                break;
        }
        // Bounds the unparsed header at header_limit plus less than one kReadSize read, because
        // the check runs after each read.
        if (bytes.size() >= state_->settings.header_limit)
            return send_error(ErrorKind::HeaderTooLarge,
                              "O cabeçalho da requisição passa do limite", false);
        read_more_header(false);
    }

    // Reads more of a request's header; its first byte starts the read
    // timeout.
    void read_more_header(bool first) {
        // `first` is true only for the wait on a kept-alive connection; its first byte swaps the
        // idle timeout for the read timeout.
        stream_.async_read_some(
            buffer_.prepare(kReadSize),
            [self = this->shared_from_this(), first](beast::error_code ec, std::size_t n) {
                if (ec)
                    return self->on_read_error(ec);
                self->buffer_.commit(n);
                if (first)
                    self->lowest().expires_after(self->state_->settings.read_timeout);
                self->read_header();
            });
    }

    void on_header(beast::error_code ec) {
        if (ec)
            return on_read_error(ec);
        // A body framed doubtfully is not read, and nothing after it runs.
        if (auto problem = framing_problem(parser_->get().base()))
            return send_error(ErrorKind::BadArgument, *problem, false);
        // The body gets a fresh read timeout of its own.
        lowest().expires_after(state_->settings.read_timeout);
        read_body();
    }

    // The body grows as it arrives, each growth taken from the budget.
    void read_body() {
        // A request without a body is done right after its header.
        if (parser_->is_done())
            return handle(parser_->release());
        http::async_read_some(
            stream_, buffer_, *parser_,
            [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec)
                    return self->on_read_error(ec);
                // Charges the capacity the string has reserved, not its size. With 200 KiB
                // reserved, 136 KiB is counted beyond the uncounted 64 KiB, and only the part
                // above what is already held is taken. A refusal gets a 503 and the connection
                // closes.
                if (!self->charge_.cover(self->parser_->get().body().capacity()))
                    return self->send_error(
                        ErrorKind::Busy,
                        "O servidor está ocupado recebendo outras requisições; tente mais tarde",
                        false);
                self->read_body();
            });
    }

    // Limit and memory errors get an error reply; connection-level ends close silently.
    void on_read_error(beast::error_code ec) {
        if (ec == http::error::body_limit)
            return send_error(ErrorKind::TooLarge,
                              "O corpo da requisição passa do limite de " +
                                  std::to_string(state_->settings.body_limit) + " bytes",
                              false);
        if (ec == http::error::header_limit)
            return send_error(ErrorKind::HeaderTooLarge,
                              "O cabeçalho da requisição passa do limite", false);
        if (ec == boost::system::errc::not_enough_memory)
            return send_error(ErrorKind::Busy, "Memória insuficiente para receber a requisição",
                              false);
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::eof || ec == asio::error::operation_aborted ||
            ec == asio::error::connection_reset)
            return finish();
        // Anything else is a request we cannot read.
        send_error(ErrorKind::BadArgument, "Requisição HTTP malformada", false);
    }

    void handle(http::request<RequestBody> request) {
        busy_ = true;
        // keep_alive_ is fixed per request from the client's wish and the stopping flag.
        keep_alive_ = request.keep_alive() && !state_->stopping;
        const std::string_view target(request.target().data(), request.target().size());
        const auto verb = request.method_string();
        const std::string_view path = target.substr(0, target.find('?'));

        // Auth comes before every path, /health and /metrics included. A failure adds the Basic
        // challenge and keeps the connection.
        if (state_->settings.auth_enabled() &&
            !basic_auth_matches(std::string_view(request[http::field::authorization]),
                                state_->settings.basic_user, state_->settings.basic_password))
            return send(refuse(ErrorKind::Unauthorized, "Autenticação necessária"), {}, true);

        // /health and /metrics sit ahead of the stopping check, so they are still answered while
        // the server stops.
        if (path == "/health" && request.method() == http::verb::get)
            return health();
        if (path == "/metrics" && request.method() == http::verb::get) {
            Reply r{200, state_->metrics.render(state_->gauges()), false};
            return send(std::move(r), {}, false, "text/plain; version=0.0.4");
        }

        if (state_->stopping)
            return send(refuse(ErrorKind::Stopping, "O servidor está parando"));

        std::optional<rpc::RestTarget> rest;
        const rpc::Method* method = nullptr;
        // An Error from parsing or resolving the target becomes a refusal carrying that Error's
        // kind.
        try {
            rest = rpc::parse_rest_target(target);
            if (!rest)
                return send(refuse(ErrorKind::NotFound, "Não encontrado: " + std::string(path)));
            method = &rpc::resolve_rest_method(state_->table,
                                               std::string_view(verb.data(), verb.size()), *rest);
        } catch (const Error& e) {
            return send(refusal(&state_->metrics, e));
        }

        std::shared_ptr<session::Session> session;
        try {
            session = state_->sessions.acquire(
                session_id_of(std::string_view(request[http::field::pragma])), client_address());
        } catch (const Error& e) {
            return send(refusal(&state_->metrics, e));
        }

        // Stream results go out as raw bytes unless the target asked for them as JSON.
        const bool raw_stream = !rest->stream_as_json;
        // Capturing by reference works only on the inline path, where decoding happens before
        // handle returns.
        auto decode_here = [&] {
            return rpc::decode_rest_arguments(*method, rest->segments, request.body());
        };
        if (auto reply = try_execute_here(state_->sessions, session, *method, decode_here,
                                          &state_->metrics, raw_stream))
            return send(std::move(*reply), session);

        // Decoding and the call run on the session's strand; the reply comes
        // back to this connection's executor.
        lowest().expires_never();
        // The request dies when handle returns, so the body and segments move into shared storage
        // that the queued call owns.
        auto body = std::make_shared<std::string>(std::move(request.body()));
        // The call holds its share of the budget until it has answered.
        auto charge = std::make_shared<BufferCharge>(std::move(charge_));
        auto segments = std::make_shared<std::vector<std::string>>(std::move(rest->segments));
        state_->sessions.run(session, [self = this->shared_from_this(), method, body, segments,
                                       raw_stream, session, charge](session::ServerModule& module) {
            Reply reply = execute_call(
                *method, [&] { return rpc::decode_rest_arguments(*method, *segments, *body); },
                module, &self->state_->metrics, raw_stream);
            // Posted back because send touches the stream, which belongs to this connection's
            // executor.
            asio::post(self->executor(), [self, session, reply = std::move(reply)]() mutable {
                self->send(std::move(reply), session);
            });
        });
    }

    void health() {
        // The check runs on the session manager's threads with no timer on the connection
        // meanwhile.
        lowest().expires_never();
        state_->sessions.post([self = this->shared_from_this()] {
            std::pair<bool, std::string> result{true, ""};
            // With no check configured the server reports ok.
            if (self->state_->health) {
                try {
                    result = self->state_->health();
                } catch (const std::exception& e) {
                    result = {false, e.what()};
                }
            }
            boost::json::object body;
            body["status"] = result.first ? "ok" : "unavailable";
            if (!result.second.empty())
                body["reason"] = result.second;
            // An unhealthy or throwing check answers 503 with its reason.
            Reply reply{result.first ? 200u : 503u, boost::json::serialize(body), false};
            asio::post(self->executor(), [self, reply = std::move(reply)]() mutable {
                self->send(std::move(reply));
            });
        });
    }

    Reply refuse(ErrorKind kind, std::string_view message) {
        return refusal(&state_->metrics, kind, message);
    }

    void send_error(ErrorKind kind, const std::string& message, bool keep_alive) {
        // Set busy so that close() cannot cut off the error reply. Errors pass keep_alive false,
        // so the connection finishes after it.
        busy_ = true;
        keep_alive_ = keep_alive;
        send(refuse(kind, message));
    }

    void send(Reply reply, const std::shared_ptr<session::Session>& session = {},
              bool challenge = false, std::string_view content_type = {}) {
        // 11 means HTTP/1.1.
        auto response = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(reply.status), 11);
        response->set(http::field::server, "dero-mobile");
        if (!content_type.empty())
            response->set(http::field::content_type, content_type);
        else
            response->set(http::field::content_type,
                          reply.binary ? std::string_view("application/octet-stream") : kJson);
        // Each reply carrying a session repeats its id and its remaining lifetime in milliseconds.
        if (session)
            response->set(http::field::pragma, "dssession=" + session->id() + ",dssessionexpires=" +
                                                   std::to_string(session->expires_in_ms()));
        if (challenge)
            response->set(http::field::www_authenticate, "Basic realm=\"DERO Mobile\"");
        // No keep-alive once stopping, whatever the request asked for.
        response->keep_alive(keep_alive_ && !state_->stopping);
        response->body() = std::move(reply.body);
        // prepare_payload sets Content-Length from the body.
        response->prepare_payload();
        // The write is bounded by the read timeout.
        lowest().expires_after(state_->settings.read_timeout);
        http::async_write(
            stream_, *response,
            [self = this->shared_from_this(), response](beast::error_code ec, std::size_t) {
                // A failed write, or a reply without keep-alive, ends the connection.
                if (ec || !response->keep_alive())
                    return self->finish();
                self->read_request();
            });
    }

    void finish() {
        beast::error_code ec;
        if constexpr (kTls) {
            // The TLS close_notify exchange gets at most 2 seconds; the socket closes and is
            // untracked whatever the outcome.
            lowest().expires_after(std::chrono::seconds(2));
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {
                beast::error_code ignored;
                self->socket().close(ignored);
                self->state_->untrack(self);
            });
            return;
        }
        // Closing with unread input would reset the connection and could
        // lose the reply just sent: read what the client still sends, for a
        // moment, before closing.
        socket().shutdown(tcp::socket::shutdown_send, ec);
        // Pipelined bytes not yet parsed are dropped along with the rest.
        buffer_.clear();
        lowest().expires_after(std::chrono::seconds(1));
        drain(0);
    }

    void drain(std::size_t drained) {
        // Reads for at most 1 MiB or the 1 second set in finish(), whichever comes first. For
        // example, at 1 MiB minus 16 KiB one more full read stops the loop.
        constexpr std::size_t kDrainLimit = 1 << 20;
        lowest().async_read_some(
            buffer_.prepare(kReadSize),
            [self = this->shared_from_this(), drained](beast::error_code ec, std::size_t n) {
                // Cleared after every read so draining never grows the buffer.
                self->buffer_.clear();
                if (!ec && drained + n < kDrainLimit)
                    return self->drain(drained + n);
                beast::error_code ignored;
                self->socket().close(ignored);
                self->state_->untrack(self);
            });
    }

    std::shared_ptr<ServerState> state_;
    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<RequestBody>> parser_;
    BufferCharge charge_;
    bool keep_alive_ = true;
    bool busy_ = false;  // a request is being served
};

// The answer to a connection over the limit, counted like every refusal.
std::string refusal_response(ServerState& state) {
    // Written as raw HTTP text because no connection object exists for a socket over the limit. It
    // is counted as a Busy refusal.
    const Reply reply = refusal(&state.metrics, ErrorKind::Busy, kTooManyConnections);
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + std::string(kJson) +
           "\r\nConnection: close\r\nContent-Length: " + std::to_string(reply.body.size()) +
           "\r\n\r\n" + reply.body;
}

}  // namespace

void accept_http(const std::shared_ptr<ServerState>& state) {
    // The last callback wraps each accepted socket in a connection of the right stream type.
    accept_connections(
        state, *state->http_acceptor, *state->http_accept_pause,
        [state] { return refusal_response(*state); },
        [state](tcp::socket socket) {
            if (state->tls) {
                auto c = std::make_shared<HttpConnection<beast::ssl_stream<beast::tcp_stream>>>(
                    state, std::move(socket), *state->tls);
                // Tracked before start so that stop() can reach it from its first handler on.
                state->track(c);
                c->start();
            } else {
                auto c =
                    std::make_shared<HttpConnection<beast::tcp_stream>>(state, std::move(socket));
                state->track(c);
                c->start();
            }
        });
}

}  // namespace dero::server::transports
