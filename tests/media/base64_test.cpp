/*
 * Checks base64_encode and base64_decode against known strings needing zero, one and two padding
 * characters, then round-trips all 256 byte values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/base64.hpp"

namespace dero::media {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Base64, EncodesEveryPaddingAndDecodesBack) {
    using namespace std::literals;
    // The sv suffix keeps the trailing NUL, which a plain literal converted to string_view would
    // cut off.
    const struct {
        std::string_view plain, encoded;
    } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\x00"sv, "//4A"}};
    for (const auto& c : cases) {
        const auto plain = bytes(c.plain);
        EXPECT_EQ(base64_encode(plain), c.encoded) << c.plain;
        EXPECT_EQ(base64_decode(c.encoded), plain) << c.encoded;
    }
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(base64_decode(base64_encode(all)), all);
}

}  // namespace
}  // namespace dero::media
