/*
 * Turns schema script text into individual statements and fills their {…} placeholders.
 * split_statements scans character by character, tracking only single-quoted literals, drops "--"
 * comments, and ends a statement at a ";" that closes its line. fill_placeholders is then applied
 * to each statement, calling the callback once per placeholder.
 */
#include "sql_script.hpp"

#include <stdexcept>

namespace dero::demo {

std::vector<std::string> split_statements(std::string_view script) {
    std::vector<std::string> statements;
    std::string current;
    bool in_quote = false;
    // Trims whitespace at both ends. Text that is all whitespace, such as what lies between two
    // comment lines, adds no statement.
    auto flush = [&] {
        auto first = current.find_first_not_of(" \t\r\n");
        if (first != std::string::npos) {
            auto last = current.find_last_not_of(" \t\r\n");
            statements.push_back(current.substr(first, last - first + 1));
        }
        current.clear();
    };
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (in_quote) {
            current += c;
            // For 'it''s' the literal closes at the first quote of the pair and reopens at the
            // second, so the text after it stays inside the literal.
            if (c == '\'')
                in_quote = false;  // a doubled quote reopens at once
            continue;
        }
        if (c == '\'') {
            in_quote = true;
            current += c;
        } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n')
                ++i;
            current += '\n';
        } else if (c == ';') {
            // A statement ends at a ";" followed by nothing but blanks up to the line end.
            std::size_t j = i + 1;
            while (j < script.size() &&
                   (script[j] == ' ' || script[j] == '\t' || script[j] == '\r'))
                ++j;
            // A ";" followed by more text on the same line, as in "a; b", stays part of the
            // statement.
            if (j == script.size() || script[j] == '\n') {
                flush();
            } else {
                current += c;
            }
        } else {
            current += c;
        }
    }
    // An unclosed quote is an error rather than a truncated last statement.
    if (in_quote)
        throw std::runtime_error("unterminated literal in schema script");
    flush();
    return statements;
}

std::string fill_placeholders(std::string_view statement,
                              const std::function<std::string(std::string_view)>& fill) {
    std::string out;
    out.reserve(statement.size());
    for (std::size_t i = 0; i < statement.size(); ++i) {
        if (statement[i] == '{') {
            // A placeholder runs from "{" to the first "}" after it, and the braces are dropped:
            // "{DIR}/x" gives fill("DIR") followed by "/x". Quotes are not considered here.
            const auto close = statement.find('}', i);
            if (close == std::string_view::npos)
                throw std::runtime_error("unclosed placeholder in schema script");
            out += fill(statement.substr(i + 1, close - i - 1));
            i = close;
        } else {
            out += statement[i];
        }
    }
    return out;
}

}  // namespace dero::demo
