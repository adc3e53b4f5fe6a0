#pragma once

// The body of an HTTP request, held as a string that grows as its bytes
// arrive. Beast's string body reserves the whole Content-Length before one
// byte of the body is in, which lets a client that only announces a large
// body take that much memory; this one never reserves more than twice what
// arrived, nor more than the announced length. Running out of memory is
// reported as the error not_enough_memory, not thrown.

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/optional/optional.hpp>
#include <boost/system/error_code.hpp>

namespace dero::server::transports {

struct RequestBody {
    using value_type = std::string;

    static std::uint64_t size(const value_type& body) { return body.size(); }

    class reader {
      public:
        template <bool isRequest, class Fields>
        reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

        void init(const boost::optional<std::uint64_t>& length, boost::system::error_code& ec) {
            if (length)
                expected_ = *length;
            ec = {};
        }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, boost::system::error_code& ec) {
            const std::size_t n = boost::asio::buffer_size(buffers);
            const std::size_t have = body_.size();
            try {
                if (body_.capacity() < have + n) {
                    std::size_t capacity = std::max(have + n, body_.capacity() * 2);
                    if (expected_)
                        capacity = std::min<std::uint64_t>(
                            capacity, std::max<std::uint64_t>(*expected_, have + n));
                    body_.reserve(capacity);
                }
                body_.resize(have + n);
            } catch (const std::bad_alloc&) {
                ec = boost::system::errc::make_error_code(boost::system::errc::not_enough_memory);
                return 0;
            } catch (const std::length_error&) {
                ec = boost::system::errc::make_error_code(boost::system::errc::not_enough_memory);
                return 0;
            }
            boost::asio::buffer_copy(boost::asio::buffer(body_.data() + have, n), buffers);
            ec = {};
            return n;
        }

        void finish(boost::system::error_code& ec) { ec = {}; }

      private:
        value_type& body_;
        std::optional<std::uint64_t> expected_;
    };

    // Never written: replies use Beast's string body.
    using writer = boost::beast::http::string_body::writer;
};

}  // namespace dero::server::transports
