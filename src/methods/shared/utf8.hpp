#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dero::methods::shared {

// The characters of a UTF-8 text, each as its own byte sequence. A byte that
// does not start a well-formed sequence counts as one character, so nothing
// is lost.
std::vector<std::string_view> utf8_characters(std::string_view text);

}  // namespace dero::methods::shared
