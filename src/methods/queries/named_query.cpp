/*
 * Builds the statements of the named queries and checks client SQL for bind markers.
 * Statement::value appends a generated bind name instead of the text, so catalogue values never
 * enter the SQL. holds_bind_marker skips quotes and comments, so it refuses client text only for a
 * marker outside them.
 */
#include "methods/queries/named_query.hpp"

#include <cctype>

#include "errors/error_kind.hpp"

namespace dero::methods::queries {

// Names run QRY_1, QRY_2 and so on by bind count, so the order of value calls fixes the numbering;
// the text is always bound as a string.
Statement& Statement::value(std::string_view text) {
    auto name = "QRY_" + std::to_string(binds_.size() + 1);
    sql_ += ':';
    sql_ += name;
    binds_.push_back({std::move(name), db::Value(std::string(text))});
    return *this;
}

// An empty text is a no-op even when client SQL is off. Otherwise the switch is checked before the
// marker scan.
Statement& Statement::client_sql(std::string_view sql) {
    if (sql.empty())
        return *this;
    if (!client_sql_allowed_)
        throw Error(ErrorKind::NotAvailable, "SQL do cliente está desativado neste servidor");
    if (holds_bind_marker(sql))
        throw Error(ErrorKind::BadArgument,
                    "SQL do cliente não pode ter variáveis de ligação (\":nome\")");
    return *this << sql;
}

namespace {

bool name_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// The closing character of a q'...' literal opened with `open`.
char closing_of(char open) {
    switch (open) {
        case '[':
            return ']';
        case '{':
            return '}';
        case '(':
            return ')';
        case '<':
            return '>';
        default:
            return open;
    }
}

}  // namespace

// q'...' literals end at their closing delimiter followed by a quote, and in plain literals ''
// counts as an escaped quote. Thus "X = :1" is refused, while "X = ':1'" is not.
bool holds_bind_marker(std::string_view sql) {
    const auto n = sql.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = sql[i];
        if ((c == 'q' || c == 'Q') && i + 2 < n && sql[i + 1] == '\'' &&
            (i == 0 || !name_character(sql[i - 1]))) {
            const char close = closing_of(sql[i + 2]);
            auto end = i + 3;
            while (end + 1 < n && !(sql[end] == close && sql[end + 1] == '\''))
                ++end;
            i = end + 2;
        } else if (c == '\'') {
            ++i;
            while (i < n && !(sql[i] == '\'' && !(i + 1 < n && sql[i + 1] == '\'')))
                i += sql[i] == '\'' ? 2 : 1;
            ++i;
        } else if (c == '"') {
            const auto end = sql.find('"', i + 1);
            i = end == std::string_view::npos ? n : end + 1;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const auto end = sql.find('\n', i);
            i = end == std::string_view::npos ? n : end + 1;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const auto end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
        } else if (c == ':' && i + 1 < n && name_character(sql[i + 1])) {
            return true;
        } else {
            ++i;
        }
    }
    return false;
}

}  // namespace dero::methods::queries
