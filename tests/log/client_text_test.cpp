/*
 * Checks that client_text turns CR, LF, tab, NUL and other control bytes into visible escapes,
 * while accented letters, backslashes and quotes pass through unchanged.
 */
#include <gtest/gtest.h>

#include "log/client_text.hpp"

namespace dero::log {
namespace {

TEST(ClientText, EscapesControlCharactersAndKeepsTheRest) {
    struct Case {
        std::string text;
        std::string logged;
    };
    // Control bytes with no letter escape, such as 0x1B and 0x7F, become a backslash, x and two
    // uppercase hex digits.
    const Case cases[] = {
        {"a\r\nb", "a\\r\\nb"},
        {"a\rb\nc\td", "a\\rb\\nc\\td"},
        {std::string("a\0b", 3), "a\\0b"},
        {"\x1B[2J\x7F\x01\x1F", "\\x1B[2J\\x7F\\x01\\x1F"},
        {"ação € C:\\Imagens\\1.jpg 'x' \"y\"", "ação € C:\\Imagens\\1.jpg 'x' \"y\""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(client_text(c.text), c.logged) << c.text;
}

}  // namespace
}  // namespace dero::log
