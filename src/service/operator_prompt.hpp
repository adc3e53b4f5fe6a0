#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dero::service {

// The operator at the terminal the server was started from. The questions
// of the start-up are asked here; a service has no terminal and is never
// asked.
class OperatorPrompt {
  public:
    // True when standard input and output are both a terminal.
    static bool available();

    // Shows `text` and asks a Yes/No question; end of input is No.
    bool ask_yes_no(std::string_view text);

    // Asks for a value showing the current one; an empty answer keeps it.
    // `secret` turns the echo off. nullopt at end of input.
    std::optional<std::string> ask_value(std::string_view label, const std::string& current,
                                         bool secret);
};

}  // namespace dero::service
