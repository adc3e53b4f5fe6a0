#pragma once

// Checks on an HTTP request's header block before Beast parses it. Beast
// joins obsolete folded lines (a line that starts with a blank continues the
// one before) and picks the body's framing leniently; a request whose
// framing is doubtful is refused instead, so that no two readers of it can
// disagree on where it ends and the next one begins.

#include <optional>
#include <string>
#include <string_view>

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/message.hpp>

namespace dero::server::transports {

enum class HeaderBlock {
    Incomplete,  // its empty last line has not arrived yet
    Complete,
    Folded,  // a line after the request line starts with a blank
};

// Looks at the bytes received so far of a request.
HeaderBlock inspect_header_block(std::string_view bytes);

// Why the body framing of a parsed request header is refused: any
// Transfer-Encoding but a single "chunked", Transfer-Encoding together with
// Content-Length, or Transfer-Encoding in an HTTP/1.0 request. nullopt when
// the framing is sound.
std::optional<std::string> framing_problem(
    const boost::beast::http::header<true, boost::beast::http::fields>& header);

}  // namespace dero::server::transports
