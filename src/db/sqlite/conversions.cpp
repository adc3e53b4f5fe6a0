/*
 * Builds the text of Oracle's implicit conversions. coerce_to wraps a text or untyped bind in
 * ora_to_number or ora_to_date when the other side is numeric or a date, and coerce_pair applies
 * that in both directions. convert_to_result also turns numbers and dates into text for a text
 * result.
 */
#include "db/sqlite/conversions.hpp"

#include "db/sqlite/collation.hpp"

namespace dero::db::sqlite {

bool numeric(Type t) {
    return t == Type::Integer || t == Type::Number;
}

bool is_placeholder(const std::string& v) {
    // Example: "?12" is a placeholder, while "?" alone and "?1a" are not.
    return v.size() > 1 && v[0] == '?' && v.find_first_not_of("0123456789", 1) == std::string::npos;
}

void coerce_to(Type target, Type t, std::string& v) {
    if (t != Type::Text && !(t == Type::Null && is_placeholder(v)))
        return;
    if (numeric(target)) {
        v = "ora_to_number(" + v + ")";
    } else if (target == Type::DateTime) {
        v = "ora_to_date(" + v + ")";
    }
}

void coerce_pair(std::string& a, Type ta, std::string& b, Type tb) {
    coerce_to(ta, tb, b);
    coerce_to(tb, ta, a);
}

void convert_to_result(Type target, Type t, std::string& v) {
    if (target == Type::Null || t == target)
        return;
    if (target == Type::Text) {
        if (numeric(t)) {
            v = "ora_to_char(" + v + ")";
        } else if (t == Type::DateTime) {
            v = "ora_to_char_date(" + v + ")";
        }
        return;
    }
    // For a numeric or date target only a text or bind is wrapped, so a date going to a number is
    // printed unchanged.
    coerce_to(target, t, v);
}

void append_sort_collation(Type t, std::string& out) {
    if (t == Type::Text || t == Type::Null) {
        out += " COLLATE ";
        out += kLinguisticCollation;
    }
}

}  // namespace dero::db::sqlite
