/*
 * Asks the operator questions at the terminal. ask_yes_no reads one line and accepts answers
 * beginning with s or y in either case. ask_value can hide the typing, and returns the current
 * value on an empty answer.
 */
#include "service/operator_prompt.hpp"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace dero::service {

bool OperatorPrompt::available() {
    return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

bool OperatorPrompt::ask_yes_no(std::string_view text) {
    std::cout << text << " [s/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return !answer.empty() &&
           (answer[0] == 's' || answer[0] == 'S' || answer[0] == 'y' || answer[0] == 'Y');
}

std::optional<std::string> OperatorPrompt::ask_value(std::string_view label,
                                                     const std::string& current, bool secret) {
    std::cout << label << (secret || current.empty() ? "" : " [" + current + "]") << ": "
              << std::flush;
    termios saved{};
    // Echo is turned off only when the terminal's settings could be read, so the exact saved
    // settings can be restored afterwards. A newline is printed because the hidden Enter was not
    // echoed.
    const bool hide = secret && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string answer;
    const bool got = static_cast<bool>(std::getline(std::cin, answer));
    if (hide) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cout << '\n';
    }
    if (!got)
        return std::nullopt;
    return answer.empty() ? current : answer;
}

}  // namespace dero::service
