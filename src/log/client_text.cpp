/*
 * Copies text byte by byte, keeping printable bytes and turning control bytes into visible
 * escapes.
 */
#include "log/client_text.hpp"

namespace dero::log {

std::string client_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so UTF-8 text passes unchanged.
        if (b >= 0x20 && b != 0x7F) {
            out += c;
            continue;
        }
        switch (c) {
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default: {
                static constexpr char kHex[] = "0123456789ABCDEF";
                out += "\\x";
                // Upper-case hex of the byte: ESC (0x1B) becomes \x1B.
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            }
        }
    }
    return out;
}

}  // namespace dero::log
