#include <array>

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "server/rpc/codec.hpp"
#include "server/transports/call.hpp"
#include "server/transports/server_state.hpp"

namespace dero::server::transports {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

// One TCP client: frames of a 4-byte big-endian length and UTF-8 JSON. The
// connection is the session: one module for its life, calls in order.
class TcpConnection : public Closable, public std::enable_shared_from_this<TcpConnection> {
  public:
    TcpConnection(std::shared_ptr<ServerState> state, tcp::socket socket)
        : state_(std::move(state)), stream_(std::move(socket)) {}

    ~TcpConnection() override {
        if (session_)
            state_->sessions.close(session_);
        state_->connections.fetch_sub(1);
    }

    void start() {
        asio::post(stream_.get_executor(), [self = shared_from_this()] {
            try {
                self->session_ = self->state_->sessions.create_pinned();
            } catch (const Error& e) {
                return self->write(refusal(&self->state_->metrics, e).body, true);
            }
            self->read_header();
        });
    }

    // Closes an idle connection at once; one with a call in flight is
    // closed after its reply.
    void close() override {
        asio::post(stream_.get_executor(), [self = shared_from_this()] {
            if (!self->busy_)
                self->finish();
        });
    }

  private:
    void read_header() {
        busy_ = false;
        stream_.expires_after(state_->settings.idle_timeout);
        asio::async_read(stream_, asio::buffer(header_),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec)
                                 return self->finish();
                             self->on_header();
                         });
    }

    void on_header() {
        const std::size_t length = (std::size_t{header_[0]} << 24) |
                                   (std::size_t{header_[1]} << 16) |
                                   (std::size_t{header_[2]} << 8) | std::size_t{header_[3]};
        stream_.expires_after(state_->settings.read_timeout);
        if (length > state_->settings.body_limit) {
            // Answer, then skip the frame so the next one can be read.
            to_skip_ = length;
            return write(refusal(&state_->metrics, ErrorKind::TooLarge,
                                 "O quadro passa do limite de " +
                                     std::to_string(state_->settings.body_limit) + " bytes")
                             .body,
                         false, true);
        }
        body_.resize(length);
        asio::async_read(stream_, asio::buffer(body_),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec)
                                 return self->finish();
                             self->handle();
                         });
    }

    void skip() {
        if (to_skip_ == 0)
            return read_header();
        scratch_.resize(std::min<std::size_t>(to_skip_, 64 * 1024));
        stream_.expires_after(state_->settings.read_timeout);
        asio::async_read(stream_, asio::buffer(scratch_),
                         [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                             if (ec)
                                 return self->finish();
                             self->to_skip_ -= n;
                             self->skip();
                         });
    }

    void handle() {
        busy_ = true;
        if (state_->stopping)
            return write(
                refusal(&state_->metrics, ErrorKind::Stopping, "O servidor está parando").body,
                true);
        const rpc::Method* method = nullptr;
        auto call = std::make_shared<rpc::JsonCall>();
        try {
            *call = rpc::parse_json_call(std::string_view(body_.data(), body_.size()));
            method = &rpc::resolve_method(state_->table, call->method);
        } catch (const Error& e) {
            return write(refusal(&state_->metrics, e).body, false);
        }
        body_.clear();
        auto decode_here = [&] { return rpc::decode_json_arguments(*method, call->values); };
        if (auto reply = try_execute_here(state_->sessions, session_, *method, decode_here,
                                          &state_->metrics, false))
            return write(std::move(reply->body), false);
        stream_.expires_never();
        state_->sessions.run(
            session_, [self = shared_from_this(), method, call](session::ServerModule& module) {
                Reply reply = execute_call(
                    *method, [&] { return rpc::decode_json_arguments(*method, call->values); },
                    module, &self->state_->metrics, false);
                asio::post(self->stream_.get_executor(),
                           [self, body = std::move(reply.body)]() mutable {
                               self->write(std::move(body), false);
                           });
            });
    }

    void write(std::string body, bool then_close, bool then_skip = false) {
        auto frame = std::make_shared<std::string>();
        const auto n = static_cast<std::uint32_t>(body.size());
        frame->reserve(body.size() + 4);
        frame->push_back(static_cast<char>((n >> 24) & 0xFF));
        frame->push_back(static_cast<char>((n >> 16) & 0xFF));
        frame->push_back(static_cast<char>((n >> 8) & 0xFF));
        frame->push_back(static_cast<char>(n & 0xFF));
        frame->append(body);
        stream_.expires_after(state_->settings.read_timeout);
        asio::async_write(stream_, asio::buffer(*frame),
                          [self = shared_from_this(), frame, then_close, then_skip](
                              beast::error_code ec, std::size_t) {
                              if (ec || then_close || self->state_->stopping)
                                  return self->finish();
                              if (then_skip)
                                  return self->skip();
                              self->read_header();
                          });
    }

    void finish() {
        if (finished_)
            return;
        finished_ = true;
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.socket().close(ec);
        state_->untrack(shared_from_this());
    }

    std::shared_ptr<ServerState> state_;
    beast::tcp_stream stream_;
    std::shared_ptr<session::Session> session_;
    std::array<unsigned char, 4> header_{};
    std::vector<char> body_;
    std::vector<char> scratch_;
    std::size_t to_skip_ = 0;
    bool finished_ = false;
    bool busy_ = false;  // a call is in flight or its reply is being sent
};

}  // namespace

void accept_tcp(const std::shared_ptr<ServerState>& state) {
    state->tcp_acceptor->async_accept(
        state->loop_for_connection(), [state](beast::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !state->tcp_acceptor->is_open())
                return;
            if (!ec) {
                if (state->connections.fetch_add(1) >= state->settings.max_connections) {
                    state->connections.fetch_sub(1);
                    beast::error_code ignored;
                    socket.close(ignored);
                } else {
                    auto c = std::make_shared<TcpConnection>(state, std::move(socket));
                    state->track(c);
                    c->start();
                }
            }
            accept_tcp(state);
        });
}

}  // namespace dero::server::transports
