/*
 * Implements the configuration value cipher. encipher turns text into 16-bit codes and writes the
 * starting offset as two hex digits. For each code it adds the running offset modulo 255, XORs the
 * sum with the next key character, and writes the result, which becomes the next offset. decipher
 * reads the same pairs back, undoes the XOR and the addition, and appends each code as UTF-8.
 * Crypt chooses a direction from the action letter.
 */
#include "config/cipher.hpp"

#include <mutex>
#include <random>
#include <vector>

#include "regional/ansi.hpp"

namespace dero::config {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The 16-bit character codes of a UTF-8 text; a malformed byte counts with its
// own value, as a Latin-1 character.
std::vector<unsigned> char_codes(std::string_view utf8) {
    std::vector<unsigned> codes;
    codes.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        char32_t cp = 0;
        // A byte that does not start a valid sequence is pushed as its own value.
        if (!regional::next_code_point(utf8, pos, cp)) {
            codes.push_back(static_cast<unsigned char>(utf8[start]));
        } else if (cp >= 0x10000) {
            // A code point above U+FFFF becomes two codes. For example, U+1F600 becomes 0xD83D and
            // 0xDE00.
            codes.push_back(0xD800 + ((cp - 0x10000) >> 10));
            codes.push_back(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            codes.push_back(cp);
        }
    }
    return codes;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The value of the (up to) two hexadecimal digits at `pos`.
unsigned hex_at(std::string_view text, std::size_t pos) {
    if (pos >= text.size())
        throw CipherError("'" + std::string(text) + "' is not cipher text");
    // At the end of text of odd length, substr yields a single digit, which is read alone.
    const std::string_view digits = text.substr(pos, 2);
    unsigned value = 0;
    for (const char c : digits) {
        const int d = hex_digit(c);
        if (d < 0) {
            throw CipherError("'" + std::string(text) + "' is not cipher text");
        }
        value = value * 16 + static_cast<unsigned>(d);
    }
    return value;
}

// Key positions run 1 to 98 and start over at 1.
unsigned key_code(std::size_t& position) {
    // The first call returns the first key character; after the last character, the position wraps
    // back to 1.
    position = position < kCipherKey.size() ? position + 1 : 1;
    return static_cast<unsigned char>(kCipherKey[position - 1]);
}

void append_hex(std::string& out, unsigned value) {
    out += kHex[(value >> 4) & 0xF];
    out += kHex[value & 0xF];
}

}  // namespace

int random_offset() {
    // The generator is shared by all callers in the process, and the lock serializes concurrent
    // draws.
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard lock(mutex);
    return std::uniform_int_distribution<int>(0, 255)(generator);
}

std::string encipher(std::string_view plain, int offset) {
    if (plain.empty())
        return {};
    // The offset is masked to 0..255, so an offset of 300 becomes 44.
    unsigned o = static_cast<unsigned>(offset) & 0xFF;
    std::string out;
    append_hex(out, o);
    std::size_t position = 0;
    for (const unsigned code : char_codes(plain)) {
        // For example, o = 200 and code 100 give (100 + 200) % 255 = 45 before the XOR.
        unsigned v = (code + o) % 255;
        v ^= key_code(position);
        append_hex(out, v);
        o = v;
    }
    return out;
}

std::string decipher(std::string_view cipher_text) {
    if (cipher_text.empty())
        return {};
    unsigned o = hex_at(cipher_text, 0);
    std::size_t position = 0;
    std::size_t reading = 2;
    std::string out;
    // At least one pair must follow the offset. Two-character text makes hex_at throw at position
    // 2.
    do {
        const unsigned v = hex_at(cipher_text, reading);
        unsigned t = v ^ key_code(position);
        // This reverses the addition: 45 is not above 200, so 45 + 255 - 200 = 100. When t equals
        // o the result is 255, which is how code 0 comes back.
        t = t > o ? t - o : t + 255 - o;
        regional::append_utf8(out, t);
        o = v;
        reading += 2;
    } while (reading < cipher_text.size());
    return out;
}

std::string Crypt(std::string_view Action, std::string_view Src) {
    return Crypt(Action, Src, random_offset);
}

std::string Crypt(std::string_view Action, std::string_view Src, const OffsetSource& offsets) {
    if (Src.empty())
        return {};
    if (Action == "C")
        return encipher(Src, offsets());
    if (Action == "D")
        return decipher(Src);
    return {};
}

}  // namespace dero::config
