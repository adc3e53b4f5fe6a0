// WEST_EUROPEAN is one of Oracle's monolingual sorts: each character has a
// major value (its base letter, so a, A, á and Ã share one) and a minor value
// (accent and case: a, A, á, Á, ...), and two texts are compared by their
// major values over the whole text first and by their minor values only when
// those are equal. Blanks and punctuation come before digits, digits before
// letters. The letters covered are those of Windows-1252, the suite's
// character set; other characters keep the order of their code points after
// the letters.

#include "db/sqlite/collation.hpp"

#include <cstring>
#include <string>

#include "db/error.hpp"

namespace dero::db::sqlite {

namespace {

// Accent classes, in the order their letters follow the plain letter.
enum Accent : unsigned char {
    kPlain,
    kAcute,
    kGrave,
    kCircumflex,
    kTilde,
    kDiaeresis,
    kRing,
    kCedilla,
    kStroke,
    kCaron,
    kLigature,
};

struct Letter {
    char base;  // 'a'..'z', or 0 when not a letter
    unsigned char accent;
    bool upper;
};

// The Latin-1 letters U+00C0..U+00FF: base letter and accent. Upper and lower
// case forms are 0x20 apart; U+00D7 and U+00F7 are signs, not letters.
constexpr struct {
    char base;
    Accent accent;
} kLatin1[32] = {
    {'a', kGrave},      {'a', kAcute}, {'a', kCircumflex}, {'a', kTilde},
    {'a', kDiaeresis},  {'a', kRing},  {'a', kLigature},   {'c', kCedilla},
    {'e', kGrave},      {'e', kAcute}, {'e', kCircumflex}, {'e', kDiaeresis},
    {'i', kGrave},      {'i', kAcute}, {'i', kCircumflex}, {'i', kDiaeresis},
    {'d', kStroke},     {'n', kTilde}, {'o', kGrave},      {'o', kAcute},
    {'o', kCircumflex}, {'o', kTilde}, {'o', kDiaeresis},  {0, kPlain},
    {'o', kStroke},     {'u', kGrave}, {'u', kAcute},      {'u', kCircumflex},
    {'u', kDiaeresis},  {'y', kAcute}, {'t', kLigature},   {'s', kLigature},
};

Letter letter_of(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return {static_cast<char>(c), kPlain, false};
    if (c >= 'A' && c <= 'Z')
        return {static_cast<char>(c - 'A' + 'a'), kPlain, true};
    if (c >= 0xC0 && c <= 0xFF) {
        if (c == 0xFF)
            return {'y', kDiaeresis, false};
        const auto& l = kLatin1[(c - 0xC0) & 0x1F];
        if (!l.base)
            return {0, kPlain, false};
        // U+00DF (sharp s) has no upper-case form in this block.
        return {l.base, l.accent, c < 0xE0 && c != 0xDF};
    }
    switch (c) {
        case 0x0160:  // Š
            return {'s', kCaron, true};
        case 0x0161:
            return {'s', kCaron, false};
        case 0x017D:  // Ž
            return {'z', kCaron, true};
        case 0x017E:
            return {'z', kCaron, false};
        case 0x0152:  // Œ
            return {'o', kLigature, true};
        case 0x0153:
            return {'o', kLigature, false};
        case 0x0178:  // Ÿ
            return {'y', kDiaeresis, true};
        case 0x0192:  // ƒ
            return {'f', kLigature, false};
        default:
            return {0, kPlain, false};
    }
}

// Reads one character of UTF-8; a stray byte counts as its Latin-1 reading.
char32_t next(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int len = b < 0x80           ? 1
                    : (b >> 5) == 0x6  ? 2
                    : (b >> 4) == 0xE  ? 3
                    : (b >> 3) == 0x1E ? 4
                                       : 0;
    if (len > 1 && i + static_cast<std::size_t>(len) <= s.size()) {
        char32_t c = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len && ok; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        if (ok) {
            i += static_cast<std::size_t>(len);
            return c;
        }
    }
    ++i;
    return b;
}

// Major value: blanks and punctuation, then digits, then letters, then any
// other character.
std::uint32_t major(char32_t c) {
    const Letter l = letter_of(c);
    if (l.base)
        return 0x300000u + static_cast<std::uint32_t>(l.base);
    if (c >= '0' && c <= '9')
        return 0x200000u + static_cast<std::uint32_t>(c);
    if (c < 0x80 || (c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7)
        return 0x100000u + static_cast<std::uint32_t>(c);
    return 0x400000u + static_cast<std::uint32_t>(c);
}

// Minor value: the accent, then lower case before upper case.
unsigned minor(char32_t c) {
    const Letter l = letter_of(c);
    return l.base ? static_cast<unsigned>(l.accent) * 2u + (l.upper ? 1u : 0u) : 0u;
}

template <typename Key>
int compare_by(std::string_view a, std::string_view b, Key key) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ka = key(next(a, i));
        const auto kb = key(next(b, j));
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

int collate(void*, int na, const void* pa, int nb, const void* pb) {
    const std::string_view a(static_cast<const char*>(pa), static_cast<std::size_t>(na));
    const std::string_view b(static_cast<const char*>(pb), static_cast<std::size_t>(nb));
    return compare_west_european(a, b);
}

}  // namespace

int compare_west_european(std::string_view a, std::string_view b) {
    if (int r = compare_by(a, b, major))
        return r;
    if (int r = compare_by(a, b, minor))
        return r;
    const int r = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (r != 0)
        return r < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void register_collations(sqlite3* db) {
    const std::string name(kLinguisticCollation);
    const int rc =
        sqlite3_create_collation_v2(db, name.c_str(), SQLITE_UTF8, nullptr, &collate, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseError("cannot register collation " + name + ": " + sqlite3_errmsg(db), rc);
}

}  // namespace dero::db::sqlite
