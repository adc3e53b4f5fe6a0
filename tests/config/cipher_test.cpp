#include "config/cipher.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "regional/ansi.hpp"

namespace dero::config {
namespace {

std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

bool is_upper_hex(const std::string& s) {
    return s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST(Cipher, KnownVectorsWithAFixedOffset) {
    struct Case {
        std::string plain;
        int offset;
        std::string cipher;
    };
    const Case cases[] = {
        // 'a' + 0 = 0x61 ^ 'Q' = 0x30; 'b' + 0x30 = 0x92 ^ 'T' = 0xC6; 'c' + 0xC6 = 0x2A ^ 'Z' =
        // 0x70
        {"abc", 0, "0030C670"},
        // the shift is modulo 255, so offset 255 shifts like offset 0
        {"abc", 255, "FF30C670"},
        // 254 + 10 = 264 mod 255 = 9; 9 ^ 'Q' = 0x58
        {"\xC3\xBE", 10, "0A58"},  // U+00FE
        // each key character shifted by 0 and XORed with itself gives 0; after the
        // 98th key character the key starts over: 'A' + 0 = 0x41 ^ 'Q' = 0x10
        {std::string(kCipherKey) + "A", 0, "00" + repeat("00", 98) + "10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crypt("C", c.plain, [&] { return c.offset; }), c.cipher) << c.plain;
        EXPECT_EQ(Crypt("D", c.cipher), c.plain) << c.cipher;
    }
    EXPECT_EQ(Crypt("D", "0030c670"), "abc");  // lower-case digits are read too
}

TEST(Cipher, RoundTripOfEveryCodeFrom1To254) {
    std::string all;
    for (char32_t c = 1; c <= 254; ++c)
        regional::append_utf8(all, c);
    for (int offset : {0, 1, 127, 254, 255}) {
        const std::string cipher = Crypt("C", all, [=] { return offset; });
        EXPECT_EQ(cipher.size(), 2u + 2u * 254u);
        EXPECT_TRUE(is_upper_hex(cipher)) << cipher;
        EXPECT_EQ(Crypt("D", cipher), all) << offset;
    }
    for (char32_t c = 1; c <= 254; ++c) {  // each code alone, at every offset
        std::string one;
        regional::append_utf8(one, c);
        for (int offset = 0; offset < 256; ++offset) {
            ASSERT_EQ(Crypt("D", encipher(one, offset)), one) << int(c) << " @" << offset;
        }
    }
}

TEST(Cipher, EveryEnciphermentDrawsItsOwnOffset) {
    // The text abc: offset plus three bytes. Two encipherments differ unless the
    // same offset is drawn (1 in 256), so take several.
    std::set<std::string> seen;
    for (int i = 0; i < 16; ++i) {
        const std::string cipher = Crypt("C", "abc");
        ASSERT_EQ(cipher.size(), 8u);
        ASSERT_TRUE(is_upper_hex(cipher)) << cipher;
        EXPECT_EQ(Crypt("D", cipher), "abc");
        seen.insert(cipher);
    }
    EXPECT_GT(seen.size(), 1u);
}

TEST(Cipher, EmptyTextAndUnknownActions) {
    EXPECT_EQ(Crypt("C", ""), "");
    EXPECT_EQ(Crypt("D", ""), "");
    EXPECT_EQ(Crypt("X", "abc"), "");
    EXPECT_EQ(Crypt("c", "abc"), "");  // the action is compared exactly
    EXPECT_EQ(Crypt("d", "0030C670"), "");
}

TEST(Cipher, TextThatIsNotCipherTextRaises) {
    for (const char* text : {"xyz", "zz30C670", "0030C6G0", "00", "0", "00 30", "0030C67-"}) {
        EXPECT_THROW(Crypt("D", text), CipherError) << text;
    }
    try {
        Crypt("D", "plain password");
        FAIL();
    } catch (const CipherError& e) {
        EXPECT_NE(std::string(e.what()).find("plain password"), std::string::npos);
    }
}

TEST(Cipher, OddLengthReadsTheLastSingleDigit) {
    // "0030C67" deciphers its last character from the single digit 7:
    // 7 ^ 'Z' = 0x5D, not above the running offset 0xC6: 0x5D - 0xC6 + 255 = 0x96.
    EXPECT_EQ(Crypt("D", "0030C67"), "ab\u0096");
}

TEST(Cipher, CodesAbove255AreNotPreserved) {
    const std::string euro = "\xE2\x82\xAC";  // U+20AC
    EXPECT_EQ(Crypt("C", euro, [] { return 0; }).size(), 4u);
    EXPECT_NE(Crypt("D", Crypt("C", euro)), euro);
}

}  // namespace
}  // namespace dero::config
