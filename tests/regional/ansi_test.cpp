/*
 * Tests the conversion between UTF-8 and a single-byte ANSI encoding in both directions. It also
 * checks that characters the encoding lacks and malformed UTF-8 become '?', and that all 256 byte
 * values survive ANSI to UTF-8 and back.
 */
#include "regional/ansi.hpp"

#include <gtest/gtest.h>

namespace dero::regional {
namespace {

TEST(Ansi, ConvertsBothWays) {
    struct Case {
        const char* utf8;
        const char* ansi;
    };
    // The symbols cover the 0x80 to 0x9F bytes that have characters. The 0x81, 0x8D, 0x8F, 0x90
    // and 0x9D bytes have none and are not listed.
    const Case cases[] = {
        {"plain ASCII 123", "plain ASCII 123"},
        {"Iniciando aplicação", "Iniciando aplica\xE7\xE3o"},
        {"Usuário: José", "Usu\xE1rio: Jos\xE9"},
        {"€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ",
         "\x80 \x82 \x83 \x84 \x85 \x86 \x87 \x88 \x89 \x8A \x8B \x8C \x8E \x91 \x92 \x93 \x94 "
         "\x95 \x96 \x97 \x98 \x99 \x9A \x9B \x9C \x9E \x9F"},
        {"ÿ ñ ü ß", "\xFF \xF1 \xFC \xDF"},
    };
    for (const auto& c : cases) {
        // Each case is checked both ways, so the mapping must be one-to-one for these characters.
        EXPECT_EQ(utf8_to_ansi(c.utf8), c.ansi) << c.utf8;
        EXPECT_EQ(ansi_to_utf8(c.ansi), c.utf8) << c.utf8;
    }
}

TEST(Ansi, CharactersWithoutACodeBecomeQuestionMarks) {
    // One '?' for each code point, whatever its UTF-8 length: the CJK character takes 3 bytes and
    // the emoji 4.
    EXPECT_EQ(utf8_to_ansi("a\u4E2D\U0001F600b"), "a??b");  // CJK, emoji
    EXPECT_EQ(utf8_to_ansi("x\xC3(y"), "x?(y");             // cut sequence
    EXPECT_EQ(utf8_to_ansi("\xFF\xFE"), "??");              // bytes that never start UTF-8
    EXPECT_EQ(utf8_to_ansi("\xC0\xAF"), "??");              // overlong '/'
    EXPECT_EQ(utf8_to_ansi("\xED\xA0\x80"), "???");         // surrogate
    // The explicit length keeps the embedded NUL in the input, and it must pass through unchanged.
    EXPECT_EQ(utf8_to_ansi(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Ansi, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // Covers the bytes left out of the first table as well. Whatever ansi_to_utf8 makes of them
    // must convert back to the same byte.
    EXPECT_EQ(utf8_to_ansi(ansi_to_utf8(all)), all);
}

}  // namespace
}  // namespace dero::regional
