/*
 * Turns one statement into a flat token vector in a single left-to-right pass over its bytes,
 * skipping blanks and comments and always ending with an End token at the text's length. Each
 * branch reads one token kind from the current offset and leaves i just past it, so begin and end
 * bound the token's bytes. Any text it cannot classify raises DatabaseError through fail(), whose
 * message places the offset as line and column.
 */
#include "db/sqlite/tokenizer.hpp"

#include "db/error.hpp"

namespace dero::db::sqlite {

namespace {

bool is_ident_start(unsigned char c) {
    // Bytes from 0x80 up count as letters, so UTF-8 names pass through byte by byte; upper()
    // changes only ASCII letters.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool is_ident_char(unsigned char c) {
    return is_ident_start(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

[[noreturn]] void fail(std::string_view sql, std::size_t at, const std::string& what) {
    throw DatabaseError("cannot translate statement: " + what + " at " +
                        describe_position(sql, at));
}

// Reads q'<d>...<d>'' from at (the q): the delimiter is any character but a
// blank or a quote, and [ { < ( close with ] } > ). Returns the offset past
// the closing quote.
std::size_t alternative_quoted(std::string_view sql, std::size_t at, Token& t) {
    const std::size_t n = sql.size();
    // at is the q, so at + 2 is the delimiter; for q'[it's]' the delimiter is '[', the close is
    // ']', and the text taken is it's.
    std::size_t i = at + 2;
    if (i >= n || sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\n' || sql[i] == '\'')
        fail(sql, at, "malformed quoted literal q'...'");
    const char open = sql[i];
    const char close = open == '['   ? ']'
                       : open == '{' ? '}'
                       : open == '<' ? '>'
                       : open == '(' ? ')'
                                     : open;
    // The first close delimiter followed by a quote ends the literal, so quotes inside need no
    // doubling.
    for (std::size_t j = i + 1; j + 1 < n; ++j) {
        if (sql[j] == close && sql[j + 1] == '\'') {
            t.kind = TokenKind::String;
            t.text.assign(sql.substr(i + 1, j - i - 1));
            return j + 2;
        }
    }
    fail(sql, at, "unterminated quoted literal q'...'");
}

}  // namespace

// Counts bytes, not characters: the column is the byte count since the last newline plus one, and
// offsets past the end stop at the end.
std::string describe_position(std::string_view sql, std::size_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < sql.size(); ++i) {
        if (sql[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::vector<Token> tokenize(std::string_view sql) {
    std::vector<Token> out;
    // A size guess only; the vector grows past it when needed.
    out.reserve(sql.size() / 4 + 4);
    const std::size_t n = sql.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // The newline is left for the blank branch to skip.
            while (i < n && sql[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const std::size_t close = sql.find("*/", i + 2);
            if (close == std::string_view::npos)
                fail(sql, i, "unterminated comment");
            i = close + 2;
            continue;
        }
        Token t;
        t.begin = i;
        if (is_ident_start(static_cast<unsigned char>(c))) {
            // q'[...]' (and nq'...'): the text between a delimiter and its
            // mirror, quotes inside taken as they are.
            const std::size_t q = (c == 'n' || c == 'N') ? i + 1 : i;
            if (q + 1 < n && (sql[q] == 'q' || sql[q] == 'Q') && sql[q + 1] == '\'') {
                i = alternative_quoted(sql, q, t);
                t.end = i;
                out.push_back(std::move(t));
                continue;
            }
            // N'...' national literals read as plain strings.
            if ((c == 'n' || c == 'N') && i + 1 < n && sql[i + 1] == '\'') {
                ++i;
                t.begin = i;
                // Jumps into the quote branch with i on the quote, so N'abc' reads as the string
                // abc and begins at the quote.
                goto string_literal;
            }
            std::size_t j = i;
            while (j < n && is_ident_char(static_cast<unsigned char>(sql[j])))
                ++j;
            t.kind = TokenKind::Identifier;
            t.text.reserve(j - i);
            for (std::size_t k = i; k < j; ++k)
                t.text.push_back(upper(sql[k]));
            i = j;
        } else if (is_digit(c) || (c == '.' && i + 1 < n && is_digit(sql[i + 1]))) {
            std::size_t j = i;
            while (j < n && is_digit(sql[j]))
                ++j;
            // A dot followed by another dot is not a decimal point: 1..5 gives the number 1 and
            // then two '.' symbols.
            if (j < n && sql[j] == '.' && !(j + 1 < n && sql[j + 1] == '.')) {
                ++j;
                while (j < n && is_digit(sql[j]))
                    ++j;
            }
            if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < n && (sql[k] == '+' || sql[k] == '-'))
                    ++k;
                if (k < n && is_digit(sql[k])) {
                    while (k < n && is_digit(sql[k]))
                        ++k;
                    j = k;
                }
            }
            // A letter glued to the digits, as in 12AB, is refused; an e or E with no digits after
            // it is left for the next token.
            if (j < n && is_ident_start(static_cast<unsigned char>(sql[j])) &&
                !(sql[j] == 'e' || sql[j] == 'E'))
                fail(sql, j, "malformed number");
            t.kind = TokenKind::Number;
            t.text.assign(sql.substr(i, j - i));
            i = j;
        } else if (c == '\'') {
        string_literal:
            std::size_t j = i + 1;
            t.kind = TokenKind::String;
            for (;;) {
                if (j >= n)
                    fail(sql, t.begin, "unterminated string literal");
                if (sql[j] == '\'') {
                    // A doubled quote stands for one quote: 'it''s' gives it's.
                    if (j + 1 < n && sql[j + 1] == '\'') {
                        t.text.push_back('\'');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                t.text.push_back(sql[j++]);
            }
            i = j;
        } else if (c == '"') {
            std::size_t j = i + 1;
            // No escape inside double quotes: the name runs to the next double quote and keeps its
            // case.
            while (j < n && sql[j] != '"')
                ++j;
            if (j >= n)
                fail(sql, i, "unterminated quoted identifier");
            if (j == i + 1)
                fail(sql, i, "empty quoted identifier");
            t.kind = TokenKind::QuotedIdentifier;
            t.text.assign(sql.substr(i + 1, j - i - 1));
            i = j + 1;
        } else if (c == ':') {
            std::size_t j = i + 1;
            if (j < n && is_digit(sql[j])) {
                while (j < n && is_digit(sql[j]))
                    ++j;
                // Positional binds keep their digits, so :1 gives text 1; named binds are
                // upper-cased, and :"Name" keeps its case.
                t.text.assign(sql.substr(i + 1, j - i - 1));
            } else if (j < n && is_ident_start(static_cast<unsigned char>(sql[j]))) {
                while (j < n && is_ident_char(static_cast<unsigned char>(sql[j])))
                    t.text.push_back(upper(sql[j++]));
            } else if (j < n && sql[j] == '"') {
                std::size_t k = j + 1;
                while (k < n && sql[k] != '"')
                    ++k;
                if (k >= n || k == j + 1)
                    fail(sql, i, "malformed bind name");
                t.text.assign(sql.substr(j + 1, k - j - 1));
                j = k + 1;
            } else {
                fail(sql, i, "unsupported ':' without a bind name");
            }
            t.kind = TokenKind::Bind;
            i = j;
        } else {
            t.kind = TokenKind::Symbol;
            auto two = [&](char a, char b) { return c == a && i + 1 < n && sql[i + 1] == b; };
            if (c == '(') {
                // "(+)", spaces allowed inside, is the outer-join marker.
                std::size_t j = i + 1;
                // Blanks and tabs may sit inside the marker, so ( + ) also gives (+); anything
                // else leaves a plain '(' and the '+' comes as its own token later.
                while (j < n && (sql[j] == ' ' || sql[j] == '\t'))
                    ++j;
                if (j < n && sql[j] == '+') {
                    std::size_t k = j + 1;
                    while (k < n && (sql[k] == ' ' || sql[k] == '\t'))
                        ++k;
                    if (k < n && sql[k] == ')') {
                        t.text = "(+)";
                        i = k + 1;
                        t.end = i;
                        out.push_back(std::move(t));
                        continue;
                    }
                }
                t.text = "(";
                ++i;
            } else if (two('|', '|') || two('<', '>') || two('!', '=') || two('^', '=') ||
                       two('~', '=') || two('<', '=') || two('>', '=') || two('=', '>')) {
                t.text.assign(sql.substr(i, 2));
                // The three inequality spellings all become <>, so a != b gives A, <>, B.
                if (t.text == "!=" || t.text == "^=" || t.text == "~=")
                    t.text = "<>";
                i += 2;
            } else if (c == ')' || c == ',' || c == '.' || c == '+' || c == '-' || c == '*' ||
                       c == '/' || c == '=' || c == '<' || c == '>' || c == ';') {
                t.text.assign(1, c);
                ++i;
            } else {
                std::string shown(1, c);
                // Control bytes are shown as an escape instead of being written raw into the
                // message.
                if (static_cast<unsigned char>(c) < 0x20)
                    shown = "\\x" + std::to_string(int(c));
                fail(sql, i, "unexpected character '" + shown + "'");
            }
        }
        t.end = i;
        out.push_back(std::move(t));
    }
    // The End token lets callers look one token ahead without a bounds check.
    Token end;
    end.kind = TokenKind::End;
    end.begin = end.end = n;
    out.push_back(std::move(end));
    return out;
}

}  // namespace dero::db::sqlite
