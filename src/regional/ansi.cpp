/*
 * Converts between UTF-8 and Windows-1252. next_code_point decodes one strictly checked UTF-8
 * character, ansi_code maps a code point back to a byte, and append_utf8 encodes. Both directions
 * share the table for 0x80 to 0x9F, so they agree on those bytes.
 */
#include "regional/ansi.hpp"

#include <array>

namespace dero::regional {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of Windows-1252 equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Returns the byte for a code point, or -1 when Windows-1252 has none. ASCII and 0xA0 to 0xFF
// equal their bytes; anything else is a linear search of the 32 table entries.
int ansi_code(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

}  // namespace

// Requires pos < s.size(); each caller in this file loops only while that holds.
bool next_code_point(std::string_view s, std::size_t& pos, char32_t& out) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        out = b0;
        ++pos;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        // Every failure advances only one byte. The continuation bytes that follow then fail as
        // lead bytes, so each byte of a malformed sequence fails once.
        ++pos;
        return false;
    }
    // A sequence cut off by the end of the text fails without reading past it.
    if (pos + length > s.size()) {
        ++pos;
        return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, surrogates and values above U+10FFFF. For example, 0xC0 0x80 decodes
    // to 0, which is below min 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return false;
    }
    pos += length;
    out = cp;
    return true;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E7 becomes 0xC3 0xA7: 0xE7 >> 6 is 3, and 0xE7 & 0x3F is 0x27.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string utf8_to_ansi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {  // the common case
            out += utf8[pos++];
            continue;
        }
        char32_t cp = 0;
        // A failed decode and a code point without a byte both give '?'. "ç" (0xC3 0xA7) gives the
        // single byte 0xE7.
        const int code = next_code_point(utf8, pos, cp) ? ansi_code(cp) : -1;
        out += code < 0 ? '?' : static_cast<char>(code);
    }
    return out;
}

bool is_utf8(std::string_view text) {
    std::size_t pos = 0;
    char32_t cp = 0;
    while (pos < text.size())
        if (!next_code_point(text, pos, cp))
            return false;
    return true;
}

std::string ansi_to_utf8(std::string_view ansi) {
    std::string out;
    // Each byte from 0x80 up takes two or three UTF-8 bytes; the reserve is only a starting size.
    out.reserve(ansi.size() + ansi.size() / 8);
    for (const char c : ansi) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            append_utf8(out, b < 0xA0 ? kHighControls[b - 0x80] : char32_t{b});
    }
    return out;
}

}  // namespace dero::regional
