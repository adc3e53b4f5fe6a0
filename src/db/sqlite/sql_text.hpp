#pragma once

// How names and literals are written into the SQLite text the translator
// emits.

#include <string>
#include <string_view>

namespace dero::db::sqlite {

// Identifiers go in backquotes: SQLite reads a double-quoted name that
// matches no column as a string literal, which would hide a wrong name.
inline void append_quoted(std::string& out, std::string_view name) {
    out += '`';
    for (char c : name) {
        if (c == '`')
            out += '`';
        out += c;
    }
    out += '`';
}

inline std::string quoted(std::string_view name) {
    std::string out;
    append_quoted(out, name);
    return out;
}

inline void append_string(std::string& out, std::string_view text) {
    out += '\'';
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
}

}  // namespace dero::db::sqlite
