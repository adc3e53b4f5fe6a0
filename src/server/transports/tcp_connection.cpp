/*
 * Serves the TCP transport. Each accepted socket becomes a TcpConnection pinned to one session for
 * its life. It reads one length-prefixed JSON frame at a time, runs its call and writes a framed
 * reply before reading the next: read_header → on_header → read_body/append → handle → write →
 * read_header. A frame's memory is charged to the shared BufferBudget as it grows and is given
 * back between frames. A refused frame is answered and its remaining bytes skipped, so the stream
 * stays aligned on frame boundaries. Every handler runs on the connection's own loop; results from
 * the session's worker are posted back there.
 */
#include <array>

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "server/rpc/codec.hpp"
#include "server/transports/accept_control.hpp"
#include "server/transports/call.hpp"
#include "server/transports/server_state.hpp"

namespace dero::server::transports {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

// A message with its 4-byte big-endian length in front.
std::string frame(std::string_view body) {
    const auto n = static_cast<std::uint32_t>(body.size());
    std::string out;
    out.reserve(body.size() + 4);
    // Most significant byte first; for example, a 300-byte body gets the prefix 00 00 01 2C.
    out.push_back(static_cast<char>((n >> 24) & 0xFF));
    out.push_back(static_cast<char>((n >> 16) & 0xFF));
    out.push_back(static_cast<char>((n >> 8) & 0xFF));
    out.push_back(static_cast<char>(n & 0xFF));
    out.append(body);
    return out;
}

// One TCP client: frames of a 4-byte big-endian length and UTF-8 JSON. The
// connection is the session: one module for its life, calls in order.
class TcpConnection : public Closable, public std::enable_shared_from_this<TcpConnection> {
  public:
    TcpConnection(std::shared_ptr<ServerState> state, tcp::socket socket)
        : state_(std::move(state)), stream_(std::move(socket)) {}

    // Runs once the state has untracked the connection and every pending handler has dropped its
    // reference; only then is the pinned session closed and the connection count lowered.
    ~TcpConnection() override {
        if (session_)
            state_->sessions.close(session_);
        state_->connections.fetch_sub(1);
    }

    void start() {
        // The session is created on the connection's loop before any read. If creation fails, the
        // refusal is written with then_close, so no frame is ever read.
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
        // Posted so that busy_ is read on the same loop that sets it, never racing a handler.
        asio::post(stream_.get_executor(), [self = shared_from_this()] {
            if (!self->busy_)
                self->finish();
        });
    }

  private:
    // Bytes read from the socket at a time; a frame's buffer grows by as
    // much as arrived, never to the length the frame announces.
    static constexpr std::size_t kChunk = 64 * 1024;

    // Waiting for the next frame: the idle timeout until its first byte,
    // the read timeout for the rest of it.
    void read_header() {
        // Clearing busy_ here lets close() end a connection that now waits between frames.
        busy_ = false;
        header_read_ = 0;
        stream_.expires_after(state_->settings.idle_timeout);
        read_header_bytes();
    }

    void read_header_bytes() {
        stream_.async_read_some(
            asio::buffer(header_.data() + header_read_, header_.size() - header_read_),
            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                if (ec)
                    return self->finish();
                // The first byte received switches the deadline from idle_timeout to read_timeout,
                // so the rest of the frame must arrive within read_timeout. async_read_some may
                // return fewer than 4 bytes, hence the loop.
                if (self->header_read_ == 0)
                    self->stream_.expires_after(self->state_->settings.read_timeout);
                self->header_read_ += n;
                if (self->header_read_ < self->header_.size())
                    return self->read_header_bytes();
                self->on_header();
            });
    }

    void on_header() {
        // For example, bytes 00 01 00 00 give 65536. The limit is checked before anything is
        // allocated; a refusal passes have = 0, so the whole announced length is skipped.
        length_ = (std::size_t{header_[0]} << 24) | (std::size_t{header_[1]} << 16) |
                  (std::size_t{header_[2]} << 8) | std::size_t{header_[3]};
        if (length_ > state_->settings.body_limit)
            return refuse_frame(0, ErrorKind::TooLarge,
                                "O quadro passa do limite de " +
                                    std::to_string(state_->settings.body_limit) + " bytes");
        // A fresh charge for this frame; append enlarges it through cover as the buffer grows.
        charge_ = BufferCharge(state_->buffers);
        read_body();
    }

    // The frame's buffer grows by what arrived, each growth taken from the
    // budget.
    void read_body() {
        // A zero-length frame goes straight to handle with an empty body.
        if (body_.size() == length_)
            return handle();
        // Never reads past the frame: with length_ 100000 and 65536 bytes in, at most 34464 are
        // requested, so bytes of the next frame stay in the socket.
        scratch_.resize(std::min(kChunk, length_ - body_.size()));
        stream_.async_read_some(asio::buffer(scratch_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec)
                                        return self->finish();
                                    self->append(n);
                                });
    }

    void append(std::size_t n) {
        const std::size_t have = body_.size();
        try {
            if (body_.capacity() < have + n) {
                // Capacity doubles but never passes length_. For a 200000-byte frame read in
                // 65536-byte pieces it goes 65536, 131072, then min(200000, 262144) = 200000. If
                // the budget cannot cover it, the frame is answered Busy and its rest skipped.
                const std::size_t capacity =
                    std::min(length_, std::max(have + n, body_.capacity() * 2));
                if (!charge_.cover(capacity))
                    return refuse_frame(
                        have + n, ErrorKind::Busy,
                        "O servidor está ocupado recebendo outras requisições; tente mais tarde");
                body_.reserve(capacity);
            }
            body_.insert(body_.end(), scratch_.begin(), scratch_.begin() + n);
        } catch (const std::bad_alloc&) {
            return refuse_frame(have + n, ErrorKind::Busy,
                                "Memória insuficiente para receber a requisição");
        }
        read_body();
    }

    // Answers a frame that will not be served, then skips the rest of it
    // (`have` of its bytes are in) so the next one can be read.
    void refuse_frame(std::size_t have, ErrorKind kind, const std::string& message) {
        release_body();
        // The bytes still in the socket for this frame; write's then_skip drains them after the
        // refusal is sent.
        to_skip_ = length_ - have;
        write(refusal(&state_->metrics, kind, message).body, false, true);
    }

    // Lets go of the frame's memory (a connection keeps only small buffers
    // between frames).
    void release_body() {
        // A buffer of at most kChunk is kept for reuse; larger ones and scratch_ are freed, and
        // the frame's budget share is given back.
        if (body_.capacity() > kChunk)
            std::vector<char>().swap(body_);
        body_.clear();
        std::vector<char>().swap(scratch_);
        charge_.release();
    }

    // async_read fills the whole chunk, so to_skip_ falls by full chunks until it reaches 0 and
    // the next header is read.
    void skip() {
        if (to_skip_ == 0)
            return read_header();
        scratch_.resize(std::min<std::size_t>(to_skip_, kChunk));
        asio::async_read(stream_, asio::buffer(scratch_),
                         [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                             if (ec)
                                 return self->finish();
                             self->to_skip_ -= n;
                             self->skip();
                         });
    }

    void handle() {
        // Marks the connection busy so close() leaves it open until the reply is sent. While
        // stopping, the frame is refused and the connection closed.
        busy_ = true;
        if (state_->stopping)
            return write(
                refusal(&state_->metrics, ErrorKind::Stopping, "O servidor está parando").body,
                true);
        const rpc::Method* method = nullptr;
        auto call = std::make_shared<rpc::JsonCall>();
        // The call holds its share of the budget until it has answered.
        auto charge = std::make_shared<BufferCharge>(std::move(charge_));
        try {
            *call = rpc::parse_json_call(std::string_view(body_.data(), body_.size()));
            method = &rpc::resolve_method(state_->table, call->method);
        } catch (const Error& e) {
            // A parse or method-lookup error is answered without closing; the connection goes on
            // to its next frame.
            release_body();
            return write(refusal(&state_->metrics, e).body, false);
        } catch (const std::bad_alloc&) {
            release_body();
            return write(refusal(&state_->metrics, ErrorKind::Busy,
                                 "Memória insuficiente para receber a requisição")
                             .body,
                         false);
        }
        // The parsed call now holds the values, so the raw body's memory is let go before the call
        // runs.
        release_body();
        auto decode_here = [&] { return rpc::decode_json_arguments(*method, call->values); };
        // try_execute_here may produce the reply on this I/O thread. decode_here captures by
        // reference and is used only within that call. Otherwise the call goes to the session
        // below.
        if (auto reply = try_execute_here(state_->sessions, session_, *method, decode_here,
                                          &state_->metrics, false))
            return write(std::move(reply->body), false);
        // The stream's timer would otherwise cut off a long-running call; write sets read_timeout
        // again for the reply.
        stream_.expires_never();
        // The module is handed in by sessions.run. The reply is posted back because the stream
        // must only be touched from the connection's loop.
        state_->sessions.run(session_, [self = shared_from_this(), method, call,
                                        charge](session::ServerModule& module) {
            Reply reply = execute_call(
                *method, [&] { return rpc::decode_json_arguments(*method, call->values); }, module,
                &self->state_->metrics, false);
            asio::post(self->stream_.get_executor(),
                       [self, body = std::move(reply.body)]() mutable {
                           self->write(std::move(body), false);
                       });
        });
    }

    void write(std::string body, bool then_close, bool then_skip = false) {
        // Held by the completion handler so the buffer outlives async_write.
        auto framed = std::make_shared<std::string>(frame(body));
        stream_.expires_after(state_->settings.read_timeout);
        asio::async_write(stream_, asio::buffer(*framed),
                          [self = shared_from_this(), framed, then_close, then_skip](
                              beast::error_code ec, std::size_t) {
                              // Order matters: an error, a requested close or a stopping server
                              // ends the connection even after a refused frame; otherwise a
                              // refused frame is skipped before the next header is read.
                              if (ec || then_close || self->state_->stopping)
                                  return self->finish();
                              if (then_skip)
                                  return self->skip();
                              self->read_header();
                          });
    }

    void finish() {
        // close() and a handler may both reach finish; the flag makes the second call a no-op.
        if (finished_)
            return;
        finished_ = true;
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.socket().close(ec);
        // Drops the state's reference; the object lives on until outstanding handlers release
        // theirs.
        state_->untrack(shared_from_this());
    }

    std::shared_ptr<ServerState> state_;
    beast::tcp_stream stream_;
    std::shared_ptr<session::Session> session_;
    std::array<unsigned char, 4> header_{};
    std::size_t header_read_ = 0;
    std::size_t length_ = 0;  // of the frame being read
    std::vector<char> body_;
    BufferCharge charge_;
    std::vector<char> scratch_;
    std::size_t to_skip_ = 0;
    bool finished_ = false;
    bool busy_ = false;  // a call is in flight or its reply is being sent
};

}  // namespace

void accept_tcp(const std::shared_ptr<ServerState>& state) {
    // The first callable builds the framed Busy reply for a socket refused with
    // kTooManyConnections. The second tracks each new connection before starting it, so stop() can
    // reach it from its first read.
    accept_connections(
        state, *state->tcp_acceptor, *state->tcp_accept_pause,
        [state] {
            return frame(refusal(&state->metrics, ErrorKind::Busy, kTooManyConnections).body);
        },
        [state](tcp::socket socket) {
            auto c = std::make_shared<TcpConnection>(state, std::move(socket));
            state->track(c);
            c->start();
        });
}

}  // namespace dero::server::transports
