#pragma once

// A code a client sends that becomes part of a file or folder name (the
// operator's folder of picture copies, the operator's report file): 1 to 64
// ASCII letters, digits, '-' or '_', so it can never climb out of its folder
// or name something else.

#include <string_view>

namespace dero::methods::shared {

inline bool is_plain_code(std::string_view code) {
    return !code.empty() && code.size() <= 64 &&
           code.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
               "0123456789-_") == std::string_view::npos;
}

}  // namespace dero::methods::shared
