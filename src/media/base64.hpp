#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dero::media {

// Standard Base64 (RFC 4648 alphabet) to bytes. Line breaks, spaces and tabs
// are skipped, as picture texts from clients come wrapped; up to two '='
// characters may close the text. Anything else is not Base64: nullopt.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

// Bytes to standard Base64: RFC 4648 alphabet, "=" padding, no line breaks.
std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace dero::media
