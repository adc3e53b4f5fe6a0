/*
 * Writes objects described by ClassInfo as JSON envelopes, and escapes text into JSON strings in
 * one of two forms. write_json runs a fresh Writer, which numbers objects in pre-order from 1 and
 * recurses through array fields; text fields go to write_json_string. write_json_string copies
 * runs of bytes that kPlain allows and hands each other byte to append_escaped (ASCII form) or
 * append_escaped_utf8 (UTF-8 form). Each of these advances the shared pointer p past what it
 * consumed. Both forms decode with decode_utf8 and treat a byte that starts no valid sequence as
 * the Latin-1 character of its value.
 */
#include "transfer/json_writer.hpp"

#include <array>
#include <charconv>
#include <cstdint>

namespace dero::transfer {
namespace {

// Bytes that go out unchanged inside a JSON string.
constexpr std::array<bool, 256> kPlain = [] {
    // Only bytes 0x20 to 0x7F, minus quote and backslash, are plain. Every control byte and every
    // byte from 0x80 up leaves the fast path.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) {
        plain[c] = c != '"' && c != '\\';
    }
    return plain;
}();

constexpr char kHex[] = "0123456789ABCDEF";

void append_u(std::string& out, unsigned unit) {
    const char esc[6] = {'\\',
                         'u',
                         kHex[(unit >> 12) & 0xF],
                         kHex[(unit >> 8) & 0xF],
                         kHex[(unit >> 4) & 0xF],
                         kHex[unit & 0xF]};
    out.append(esc, sizeof esc);
}

// Decodes one UTF-8 sequence at p; returns its length, or 0 when the bytes
// there are not a valid, shortest-form sequence of a scalar value.
std::size_t decode_utf8(const unsigned char* p, const unsigned char* end, char32_t& cp) {
    // Callers guarantee p < end, and cont() bounds-checks each continuation byte. Lead bytes 0xC0,
    // 0xC1 and anything above 0xF4 are refused outright. Example: E2 82 AC gives 0x2000 | 0x80 |
    // 0x2C = U+20AC, with length 3.
    const unsigned char b0 = p[0];
    const auto cont = [&](std::size_t i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (!cont(1)) {
            return 0;
        }
        cp = (char32_t(b0 & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!cont(1) || !cont(2)) {
            return 0;
        }
        cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        // Rejects overlong three-byte forms and UTF-16 surrogates, which are not scalar values.
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return 0;
        }
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) {
            return 0;
        }
        cp = (char32_t(b0 & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
             (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        if (cp < 0x10000 || cp > 0x10FFFF) {
            return 0;
        }
        return 4;
    }
    return 0;
}

// Here it is only called with one byte from 0x80 to 0xFF, which gives two bytes: 0xE9 becomes C3
// A9.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Declared ahead because the UTF-8 form falls back to it for the short escapes.
void append_escaped(std::string& out, unsigned char c, const unsigned char*& p,
                    const unsigned char* end);

// The UTF-8 form: characters outside ASCII as their UTF-8 bytes, control
// characters without a short escape as \u00xx in lower case.
void append_escaped_utf8(std::string& out, unsigned char c, const unsigned char*& p,
                         const unsigned char* end) {
    if (c < 0x20 && c != '\b' && c != '\f' && c != '\n' && c != '\r' && c != '\t') {
        constexpr char kLowerHex[] = "0123456789abcdef";
        const char esc[6] = {'\\', 'u', '0', '0', kLowerHex[c >> 4], kLowerHex[c & 0xF]};
        out.append(esc, sizeof esc);
        ++p;
        return;
    }
    if (c >= 0x80) {
        char32_t cp = 0;
        if (const std::size_t n = decode_utf8(p, end, cp); n != 0) {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
            return;
        }
        // Only this one byte is consumed, so any stray continuation bytes after it are each
        // converted on their own.
        append_utf8(out, c);  // not UTF-8: the Latin-1 character
        ++p;
        return;
    }
    append_escaped(out, c, p, end);
}

void append_escaped(std::string& out, unsigned char c, const unsigned char*& p,
                    const unsigned char* end) {
    switch (c) {
        case '"':
            out.append("\\\"", 2);
            break;
        case '\\':
            out.append("\\\\", 2);
            break;
        case '\b':
            out.append("\\b", 2);
            break;
        case '\f':
            out.append("\\f", 2);
            break;
        case '\n':
            out.append("\\n", 2);
            break;
        case '\r':
            out.append("\\r", 2);
            break;
        case '\t':
            out.append("\\t", 2);
            break;
        default:
            if (c < 0x80) {
                append_u(out, c);
                break;
            }
            char32_t cp = 0;
            if (const std::size_t n = decode_utf8(p, end, cp); n != 0) {
                if (cp >= 0x10000) {
                    cp -= 0x10000;
                    append_u(out, 0xD800 + unsigned(cp >> 10));
                    append_u(out, 0xDC00 + unsigned(cp & 0x3FF));
                } else {
                    append_u(out, unsigned(cp));
                }
                // Returning here skips the single-byte ++p below.
                p += n;
                return;
            }
            append_u(out, c);  // not UTF-8: the Latin-1 character
    }
    ++p;
}

class Writer {
  public:
    Writer(std::string& out, JsonForm form) : out_(out), form_(form) {}

    // The id is taken before the fields are written, so a parent's id is always lower than its
    // children's.
    void object(const ClassInfo& cls, const void* obj) {
        out_.append("{\"type\":\"", 9);
        out_.append(cls.type_name);
        out_.append("\",\"id\":", 7);
        // 24 bytes hold any uint64 in decimal, which takes at most 20 digits.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, next_id_++).ptr;
        out_.append(digits, end);
        out_.append(",\"fields\":{", 11);
        bool first = true;
        for (const FieldInfo& f : cls.fields) {
            if (!first) {
                out_.push_back(',');
            }
            first = false;
            out_.push_back('"');
            out_.append(f.name);
            out_.append("\":", 2);
            // Any field that is not Text is treated as an array of element_class objects.
            if (f.kind == FieldInfo::Kind::Text) {
                write_json_string(out_, f.text(obj), form_);
                continue;
            }
            const std::size_t n = f.size(obj);
            if (n == 0) {
                out_.append("null", 4);
                continue;
            }
            const ClassInfo& element_class = f.element_class();
            out_.push_back('[');
            for (std::size_t i = 0; i < n; ++i) {
                if (i != 0) {
                    out_.push_back(',');
                }
                object(element_class, f.element(obj, i));
            }
            out_.push_back(']');
        }
        out_.append("}}", 2);
    }

  private:
    std::string& out_;
    JsonForm form_;
    std::uint64_t next_id_ = 1;
};

}  // namespace

void write_json_string(std::string& out, std::string_view text, JsonForm form) {
    out.push_back('"');
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const auto end = p + text.size();
    while (p != end) {
        const auto run = p;
        // Indexing by unsigned char keeps every byte inside the 256-entry table.
        while (p != end && kPlain[*p]) {
            ++p;
        }
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        // The run may have reached the end, leaving nothing to escape.
        if (p != end) {
            if (form == JsonForm::Utf8)
                append_escaped_utf8(out, *p, p, end);
            else
                append_escaped(out, *p, p, end);
        }
    }
    out.push_back('"');
}

// A temporary Writer is made for each call, so ids restart at 1 every time. out is appended to,
// never cleared.
void write_json(std::string& out, const ClassInfo& cls, const void* object, JsonForm form) {
    Writer(out, form).object(cls, object);
}

}  // namespace dero::transfer
