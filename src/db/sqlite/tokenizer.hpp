#pragma once

// Splits one statement in Oracle's dialect into tokens. Unquoted identifiers
// and keywords come out upper case; quoted identifiers keep their text; string
// literals come out with their quotes removed and inner quotes undoubled.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dero::db::sqlite {

enum class TokenKind {
    Identifier,        // unquoted name or keyword, upper case
    QuotedIdentifier,  // "Name", text as written
    Number,            // 12, 1.5, .5, 1e3
    String,            // 'text', value without quotes
    Bind,              // :NAME (upper case) or :1 (digits)
    Symbol,            // ( ) , . + - * / || = <> != ^= ~= < > <= >= => (+) ;
    End
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::size_t begin = 0;  // byte offsets into the statement
    std::size_t end = 0;

    bool is(TokenKind k, std::string_view t) const { return kind == k && text == t; }
    bool is_word(std::string_view word) const { return is(TokenKind::Identifier, word); }
    bool is_symbol(std::string_view symbol) const { return is(TokenKind::Symbol, symbol); }
};

// Throws DatabaseError naming the offending character and its position.
std::vector<Token> tokenize(std::string_view sql);

// "line L, column C" of a byte offset, for error messages.
std::string describe_position(std::string_view sql, std::size_t offset);

}  // namespace dero::db::sqlite
