/*
 * Guards HTTP request framing at two points. inspect_header_block scans the raw received bytes
 * line by line before the parser sees them, so that it can report an unfinished block or a folded
 * line. framing_problem then checks the parsed header's Transfer-Encoding and Content-Length,
 * giving a refusal message or nullopt.
 */
#include "server/transports/header_block.hpp"

#include <boost/beast/core/string.hpp>

namespace dero::server::transports {

namespace http = boost::beast::http;

HeaderBlock inspect_header_block(std::string_view bytes) {
    std::size_t at = 0;
    // Only the first line is exempt from the folding check, so "GET / HTTP/1.1\r\n Host: x\r\n" is
    // Folded.
    for (bool request_line = true;; request_line = false) {
        const auto end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            return HeaderBlock::Incomplete;
        std::string_view line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A bare CRLF or LF ends the block. An empty first line also counts as Complete.
        if (line.empty())
            return HeaderBlock::Complete;
        // `line` is non-empty here, so front() is valid.
        if (!request_line && (line.front() == ' ' || line.front() == '\t'))
            return HeaderBlock::Folded;
        at = end + 1;
    }
}

std::optional<std::string> framing_problem(const http::header<true, http::fields>& header) {
    auto [first, last] = header.equal_range(http::field::transfer_encoding);
    if (first == last)
        return std::nullopt;
    // Even two fields that both say "chunked" are refused.
    if (std::next(first) != last)
        return "Transfer-Encoding só pode vir uma vez";
    std::string_view value(first->value().data(), first->value().size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    // Comparison is case-insensitive after trimming, so " Chunked " passes and "gzip, chunked"
    // fails.
    if (!boost::beast::iequals(value, "chunked"))
        return "Transfer-Encoding diferente de chunked não é aceita";
    if (header.find(http::field::content_length) != header.end())
        return "Transfer-Encoding e Content-Length não podem vir juntos";
    // Beast stores the version as major*10+minor, so HTTP/1.0 is 10.
    if (header.version() < 11)
        return "Transfer-Encoding não é aceita numa requisição HTTP/1.0";
    return std::nullopt;
}

}  // namespace dero::server::transports
