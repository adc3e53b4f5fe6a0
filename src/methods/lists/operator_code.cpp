/*
 * Checks that an operator code reads as a number: blanks trimmed, an optional sign, digits, and an
 * optional exponent with its own digits. Anything else makes check_operator_code throw
 * BadArgument. Blank or all-space text passes the check.
 */
#include "methods/lists/operator_code.hpp"

#include <string>

#include "errors/error_kind.hpp"

namespace dero::methods::lists {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_number_text(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return true;  // null: selects nothing
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && is_digit(text[i]))
            ++i;
        return i - from;
    };
    // The text is non-empty here, so text[0] exists, and one sign at most is skipped.
    if (text[i] == '+' || text[i] == '-')
        ++i;
    // No decimal part: its separator depends on the session's language
    // settings, and no operator code has one.
    if (digits() == 0)
        return false;
    // An exponent must carry at least one digit, so "1e" and "1e+" are rejected while "1e5"
    // passes.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    // Any leftover character rejects the text; "12.5" stops at the dot and fails.
    return i == text.size();
}

}  // namespace

void check_operator_code(std::string_view vCd_Operador) {
    if (!is_number_text(vCd_Operador))
        throw Error(ErrorKind::BadArgument,
                    "Código de operador inválido: '" + std::string(vCd_Operador) + "'");
}

}  // namespace dero::methods::lists
