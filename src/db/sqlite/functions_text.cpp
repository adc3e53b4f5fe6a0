// Texts: Oracle's character functions, counting in characters of UTF-8.

#include <algorithm>

#include "db/sqlite/functions_internal.hpp"

namespace dero::db::sqlite::fn {

// Decodes by the lead byte's high bits into sequences of 1 to 4 bytes; C3 A9 gives (0x03 << 6) |
// 0x29 = U+00E9. A lead byte whose sequence is cut short or broken is emitted as the code point of
// its own value, and decoding resumes at the next byte. A Latin-1 é (E9) followed by 'a' thus
// reads as U+00E9 then 'a'.
std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // len 0 marks a byte that cannot start a sequence, such as a lone continuation byte.
        int len = b < 0x80           ? 1
                  : (b >> 5) == 0x6  ? 2
                  : (b >> 4) == 0xE  ? 3
                  : (b >> 3) == 0x1E ? 4
                                     : 0;
        char32_t c = 0;
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
        if (ok) {
            c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
            for (int k = 1; k < len; ++k) {
                const auto cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
                if ((cb & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                c = (c << 6) | (cb & 0x3F);
            }
        }
        if (!ok) {
            // A stray byte counts as one character of its own (Latin-1 reading).
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// Writes 1 to 4 bytes by range. Stray bytes that decode_utf8 read as U+0080 to U+00FF come back as
// two-byte sequences, so they leave as well-formed UTF-8.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string encode_utf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s)
        append_utf8(out, c);
    return out;
}

// Case mapping of ASCII and the Latin-1 letters (the accented letters of
// Portuguese).
char32_t to_upper(char32_t c) {
    // Latin-1 lowercase letters sit 32 above their capitals, with U+00F7 (÷) left out. U+00FF maps
    // to U+0178, outside Latin-1. ß (U+00DF) has no capital here and stays as it is.
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    return c;
}

// Mirrors to_upper, leaving out U+00D7 (×) and mapping U+0178 back to U+00FF.
char32_t to_lower(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c == 0x178)
        return 0xFF;
    return c;
}

bool is_alnum(char32_t c) {
    // A letter is any character that the two mappings move apart, so only the letters they know
    // count. ß is added by hand because neither mapping changes it, and characters of other
    // scripts count as separators.
    return (c >= '0' && c <= '9') || to_upper(c) != to_lower(c) || c == 0xDF;
}

namespace {

// Counts in decoded characters. Start 0 acts as 1, and a negative start counts from the end:
// SUBSTR('abcdef', -3, 2) gets start 6 - 3 + 1 = 4 and length min(3, 2), giving de. A start
// outside the text or a length below 1 gives NULL.
void substr(Call& c) {
    if (c.any_null()) {
        c.result_null();
        return;
    }
    const std::u32string s = decode_utf8(c.text(0));
    const auto n = static_cast<std::int64_t>(s.size());
    std::int64_t start = c.integer(1);
    if (start == 0)
        start = 1;
    if (start < 0)
        start = n + start + 1;
    if (start < 1 || start > n) {
        c.result_null();
        return;
    }
    std::int64_t len = n - start + 1;
    if (c.count() == 3) {
        const std::int64_t want = c.integer(2);
        if (want < 1) {
            c.result_null();
            return;
        }
        len = std::min(len, want);
    }
    c.result_text(encode_utf8(std::u32string_view(s).substr(static_cast<std::size_t>(start - 1),
                                                            static_cast<std::size_t>(len))));
}

void instr(Call& c) {
    if (c.any_null()) {
        c.result_null();
        return;
    }
    const std::u32string s = decode_utf8(c.text(0));
    const std::u32string sub = decode_utf8(c.text(1));
    const std::int64_t pos = c.count() >= 3 ? c.integer(2) : 1;
    const std::int64_t occurrence = c.count() >= 4 ? c.integer(3) : 1;
    // occurrence < 1 is checked before position 0, so INSTR(s, t, 0, 0) raises the error rather
    // than returning 0.
    if (pos == 0 || occurrence < 1) {
        if (occurrence < 1)
            throw OraError("ORA-01428: argument '" + std::to_string(occurrence) +
                           "' is out of range");
        c.result_integer(0);
        return;
    }
    const auto n = static_cast<std::int64_t>(s.size());
    // m is never 0, since '' reads as NULL and returned NULL above.
    const auto m = static_cast<std::int64_t>(sub.size());
    std::int64_t found = 0;
    if (pos > 0) {
        for (std::int64_t i = pos - 1; i + m <= n; ++i) {
            if (s.compare(static_cast<std::size_t>(i), static_cast<std::size_t>(m), sub) == 0 &&
                ++found == occurrence) {
                c.result_integer(i + 1);
                return;
            }
        }
    } else {
        // The backward search starts at the character pos names, moved left so a match fits.
        // INSTR('abcabc', 'bc', -1) starts at min(6 - 1, 6 - 2) = 4, finds bc there and returns 5.
        // A position past either end leaves the loop empty and gives 0.
        for (std::int64_t i = std::min(n + pos, n - m); i >= 0; --i) {
            if (s.compare(static_cast<std::size_t>(i), static_cast<std::size_t>(m), sub) == 0 &&
                ++found == occurrence) {
                c.result_integer(i + 1);
                return;
            }
        }
    }
    c.result_integer(0);
}

template <char32_t (*Map)(char32_t)>
void map_case(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    std::u32string s = decode_utf8(c.text(0));
    for (auto& ch : s)
        ch = Map(ch);
    c.result_text(encode_utf8(s));
}

// A word is a run of is_alnum characters; its first character is raised and the rest lowered. So
// joão DA silva becomes João Da Silva, and 1ST becomes 1st.
void initcap(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    std::u32string s = decode_utf8(c.text(0));
    bool word_start = true;
    for (auto& ch : s) {
        if (is_alnum(ch)) {
            ch = word_start ? to_upper(ch) : to_lower(ch);
            word_start = false;
        } else {
            word_start = true;
        }
    }
    c.result_text(encode_utf8(s));
}

// Strips characters found in the set from the chosen sides, with a blank as the default set. Only
// TRIM demands a one-character set, so LTRIM('xxyabc', 'xy') gives abc. A text trimmed to nothing
// returns NULL through result_text.
template <bool Left, bool Right>
void trim(Call& c) {
    if (c.any_null()) {
        c.result_null();
        return;
    }
    const std::u32string s = decode_utf8(c.text(0));
    const std::u32string set = c.count() == 2 ? decode_utf8(c.text(1)) : std::u32string(U" ");
    if (Left && Right && c.count() == 2 && set.size() != 1)
        throw OraError("ORA-30001: trim set should have only one character");
    auto in_set = [&](char32_t ch) { return set.find(ch) != std::u32string::npos; };
    std::size_t b = 0;
    std::size_t e = s.size();
    if (Left)
        while (b < e && in_set(s[b]))
            ++b;
    if (Right)
        while (e > b && in_set(s[e - 1]))
            --e;
    c.result_text(encode_utf8(std::u32string_view(s).substr(b, e - b)));
}

// A text longer than the target is cut to its first want characters, for LPAD as well. The fill
// repeats and is cut, so LPAD('7', 4, 'ab') builds abab, keeps aba and returns aba7. any_null
// covers the fill, so it is never empty and the loop ends.
template <bool Left>
void pad(Call& c) {
    if (c.any_null()) {
        c.result_null();
        return;
    }
    const std::u32string s = decode_utf8(c.text(0));
    const std::int64_t want = c.integer(1);
    if (want < 1) {
        c.result_null();
        return;
    }
    if (want > 32767)
        throw OraError("ORA-01489: result of string concatenation is too long");
    const std::u32string fill = c.count() == 3 ? decode_utf8(c.text(2)) : std::u32string(U" ");
    const auto n = static_cast<std::size_t>(want);
    if (s.size() >= n) {
        c.result_text(encode_utf8(std::u32string_view(s).substr(0, n)));
        return;
    }
    std::u32string padding;
    while (padding.size() < n - s.size())
        padding += fill;
    padding.resize(n - s.size());
    c.result_text(encode_utf8(Left ? padding + s : s + padding));
}

// Matches on UTF-8 bytes, not decoded characters. A missing or NULL third argument removes every
// match: REPLACE('a-b-c', '-') gives abc.
void replace(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    const std::string s = c.text(0);
    if (c.null(1)) {
        c.result_text(s);
        return;
    }
    // from is never empty, because '' reads as NULL and returned s above, so each find moves i
    // forward.
    const std::string from = c.text(1);
    const std::string to = c.count() == 3 && !c.null(2) ? c.text(2) : std::string();
    std::string out;
    std::size_t i = 0;
    for (;;) {
        const std::size_t at = s.find(from, i);
        if (at == std::string::npos)
            break;
        out.append(s, i, at - i);
        out += to;
        i = at + from.size();
    }
    out.append(s, i, std::string::npos);
    c.result_text(out);
}

void length(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    // Counts decoded characters, with each stray byte as one.
    c.result_integer(static_cast<std::int64_t>(decode_utf8(c.text(0)).size()));
}

// The argument is a code point written as UTF-8, so CHR(233) gives é as two bytes.
void chr(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    const std::int64_t code = c.integer(0);
    if (code < 0 || code > 0x10FFFF)
        throw OraError("ORA-01428: argument is out of range");
    std::string out;
    append_utf8(out, static_cast<char32_t>(code));
    c.result_text(out);
}

void ascii(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    // s is never empty since '' reads as NULL. The result is the first character's code point, or
    // the byte's own value for a stray byte.
    const std::u32string s = decode_utf8(c.text(0));
    c.result_integer(static_cast<std::int64_t>(s[0]));
}

}  // namespace

void register_text_functions(sqlite3* db, FunctionContext& context) {
    add<substr>(db, context, "ora_substr", 2, 3);
    add<instr>(db, context, "ora_instr", 2, 4);
    add<map_case<to_upper>>(db, context, "ora_upper", 1, 1);
    add<map_case<to_lower>>(db, context, "ora_lower", 1, 1);
    add<initcap>(db, context, "ora_initcap", 1, 1);
    add<trim<true, false>>(db, context, "ora_ltrim", 1, 2);
    add<trim<false, true>>(db, context, "ora_rtrim", 1, 2);
    add<trim<true, true>>(db, context, "ora_trim", 1, 2);
    add<pad<true>>(db, context, "ora_lpad", 2, 3);
    add<pad<false>>(db, context, "ora_rpad", 2, 3);
    add<replace>(db, context, "ora_replace", 2, 3);
    add<length>(db, context, "ora_length", 1, 1);
    add<chr>(db, context, "ora_chr", 1, 1);
    add<ascii>(db, context, "ora_ascii", 1, 1);
}

}  // namespace dero::db::sqlite::fn
