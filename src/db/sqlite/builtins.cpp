/*
 * Maps Oracle built-in function names to the SQLite function used for them, their argument bounds
 * and a result-type rule, and answers two syntactic questions: whether an expression calls an
 * aggregate and whether a format mask is numeric. The table is built once and read only through
 * find_builtin.
 */
#include "db/sqlite/builtins.hpp"

#include <string>
#include <unordered_map>

namespace dero::db::sqlite {

namespace {

// A function-local static built on first use and shared afterwards; its keys view string literals,
// so they stay valid for the program's whole run.
const std::unordered_map<std::string_view, Builtin>& builtins() {
    static const std::unordered_map<std::string_view, Builtin> table = {
        {"NVL", {"ora_nvl", 2, 2, Ret::FirstKnown}},
        {"NVL2", {"ora_nvl2", 3, 3, Ret::FirstKnown}},
        {"COALESCE", {"ora_coalesce", 1, -1, Ret::FirstKnown}},
        {"GREATEST", {"ora_greatest", 1, -1, Ret::Arg0}},
        {"LEAST", {"ora_least", 1, -1, Ret::Arg0}},
        {"NULLIF", {"ora_nullif", 2, 2, Ret::Arg0}},
        {"TO_NUMBER", {"ora_to_number", 1, 3, Ret::Number}},
        {"SUBSTR", {"ora_substr", 2, 3, Ret::Text}},
        {"INSTR", {"ora_instr", 2, 4, Ret::Integer}},
        {"INITCAP", {"ora_initcap", 1, 1, Ret::Text}},
        {"UPPER", {"ora_upper", 1, 1, Ret::Text}},
        {"LOWER", {"ora_lower", 1, 1, Ret::Text}},
        {"LTRIM", {"ora_ltrim", 1, 2, Ret::Text}},
        {"RTRIM", {"ora_rtrim", 1, 2, Ret::Text}},
        {"TRIM", {"ora_trim", 1, 2, Ret::Text}},
        {"LPAD", {"ora_lpad", 2, 3, Ret::Text}},
        {"RPAD", {"ora_rpad", 2, 3, Ret::Text}},
        {"REPLACE", {"ora_replace", 2, 3, Ret::Text}},
        {"LENGTH", {"ora_length", 1, 1, Ret::Integer}},
        {"ADD_MONTHS", {"ora_add_months", 2, 2, Ret::Date}},
        {"LAST_DAY", {"ora_last_day", 1, 1, Ret::Date}},
        {"MONTHS_BETWEEN", {"ora_months_between", 2, 2, Ret::Number}},
        {"MOD", {"ora_mod", 2, 2, Ret::Number}},
        {"ABS", {"ora_abs", 1, 1, Ret::Arg0}},
        {"SIGN", {"ora_sign", 1, 1, Ret::Integer}},
        {"CEIL", {"ora_ceil", 1, 1, Ret::Integer}},
        {"FLOOR", {"ora_floor", 1, 1, Ret::Integer}},
        {"POWER", {"ora_power", 2, 2, Ret::Number}},
        {"SQRT", {"ora_sqrt", 1, 1, Ret::Number}},
        {"CHR", {"ora_chr", 1, 1, Ret::Text}},
        {"ASCII", {"ora_ascii", 1, 1, Ret::Integer}},
        {"EXTRACT", {"ora_extract", 2, 2, Ret::Integer}},
        {"COUNT", {"count", 0, 1, Ret::Integer, true}},
        {"SUM", {"sum", 1, 1, Ret::Sum, true}},
        {"AVG", {"avg", 1, 1, Ret::Number, true}},
        {"MIN", {"min", 1, 1, Ret::Arg0, true}},
        {"MAX", {"max", 1, 1, Ret::Arg0, true}},
        {"ROW_NUMBER", {"row_number", 0, 0, Ret::Integer, false, true}},
        {"RANK", {"rank", 0, 0, Ret::Integer, false, true}},
        {"DENSE_RANK", {"dense_rank", 0, 0, Ret::Integer, false, true}},
        {"LEAD", {"lead", 1, 3, Ret::Arg0, false, true}},
        {"LAG", {"lag", 1, 3, Ret::Arg0, false, true}},
        // Handled by name below; listed for their argument counts.
        {"DECODE", {"", 3, -1, Ret::Text}},
        {"TO_CHAR", {"", 1, 3, Ret::Text}},
        {"TO_DATE", {"", 1, 3, Ret::Date}},
        {"TRUNC", {"", 1, 2, Ret::Arg0}},
        {"ROUND", {"", 1, 2, Ret::Arg0}},
    };
    return table;
}

}  // namespace

// Exact, case-sensitive lookup: nvl finds nothing while NVL finds its entry.
const Builtin* find_builtin(std::string_view name) {
    auto it = builtins().find(name);
    return it == builtins().end() ? nullptr : &it->second;
}

bool has_aggregate(const ast::Expr& e) {
    // Only a call with no OVER clause and at most one qualifier part counts; a windowed SUM(x)
    // OVER (...) is not itself an aggregate, though its arguments are still searched below.
    if (e.kind == ast::ExprKind::Function && !e.over && e.qualifier.size() <= 1) {
        const Builtin* b = find_builtin(e.text);
        if (b && b->aggregate)
            return true;
    }
    // Arguments are searched recursively, skipping null slots; a sub-query held in e.query is not
    // entered. Example: NVL(SUM(x), 0) gives true.
    for (const auto& a : e.args)
        if (a && has_aggregate(*a))
            return true;
    return false;
}

bool is_number_mask(std::string_view mask) {
    bool digit = false;
    // Letters are upper-cased first; 9, 0 and X mark digit positions, and the other listed
    // characters are accepted without counting as digits.
    for (char c : mask) {
        const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        if (u == '9' || u == '0' || u == 'X') {
            digit = true;
        } else if (std::string_view("FM,.GD$LSIPRVBEC ").find(u) == std::string_view::npos) {
            return false;
        }
    }
    // At least one digit position is required: FM999G990D00 is a number mask, while FM alone or an
    // empty mask is not, and DD/MM/YYYY fails at the slash.
    return digit;
}

}  // namespace dero::db::sqlite
