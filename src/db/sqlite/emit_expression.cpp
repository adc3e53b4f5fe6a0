// Values: literals, binds, columns, operators with Oracle's implicit
// conversions (a text compared with a number or a date converts to it, texts
// in arithmetic are numbers, || ignores NULL), CASE and DECODE.

#include "db/sqlite/emitter.hpp"

#include "db/sqlite/conversions.hpp"
#include "db/sqlite/rewrite.hpp"
#include "db/sqlite/sql_text.hpp"

namespace dero::db::sqlite {

using namespace ast;

namespace {

// The results of a CASE or DECODE: the first one of a known type sets
// the type, the others convert to it.
struct Results {
    // values and types run in parallel, one entry per THEN or ELSE in source order; type is the
    // first known one.
    std::vector<std::string> values;
    std::vector<Type> types;
    Type type = Type::Null;

    // An untyped result leaves type unset: for THEN NULL, THEN 1 and THEN 'a', type becomes
    // Integer, and convert wraps 'a' in ora_to_number.
    void add(std::string v, Type t) {
        if (type == Type::Null)
            type = t;
        values.push_back(std::move(v));
        types.push_back(t);
    }
    // convert_to_result leaves all values unchanged while type is still Null.
    void convert() {
        for (std::size_t i = 0; i < values.size(); ++i)
            convert_to_result(type, types[i], values[i]);
    }
};

}  // namespace

// Conditions print exactly as values, since SQLite reads a comparison as 0 or 1.
void Emitter::condition(const Expr& e, const Scope& scope, std::string& out) {
    expr(e, scope, out);
}

// Prints a value and returns its inferred type.
Type Emitter::expr(const Expr& e, const Scope& scope, std::string& out) {
    DepthGuard guard(*this, e.begin);
    switch (e.kind) {
        case ExprKind::Null:
            out += "NULL";
            return Type::Null;
        case ExprKind::Number: {
            out += e.text;
            // A number with no '.', 'e' or 'E' is Integer: 42 is Integer, while 4.2 and 1e3 are
            // Number.
            const bool whole = e.text.find_first_of(".eE") == std::string::npos;
            return whole ? Type::Integer : Type::Number;
        }
        case ExprKind::String:
            append_string(out, e.text);
            return Type::Text;
        case ExprKind::Date: {
            // A DATE literal always reads its text with the fixed mask 'YYYY-MM-DD'.
            out += "ora_to_date(";
            append_string(out, e.text);
            out += ", 'YYYY-MM-DD')";
            return Type::DateTime;
        }
        case ExprKind::Bind:
            // A bind is untyped until bound, so the conversions treat its placeholder like a text.
            out += placeholder(e.text);
            return Type::Null;
        case ExprKind::Column:
            return column(e, scope, out);
        case ExprKind::Star:
            fail(e.begin, "unexpected *");
        case ExprKind::Rownum:
            // ROWNUM prints whatever text the scope supplies, and a scope without one refuses it.
            if (!scope.rownum)
                fail(e.begin, "unsupported use of ROWNUM");
            out += *scope.rownum;
            return Type::Integer;
        case ExprKind::Unary: {
            if (e.text == "NOT") {
                out += "(NOT ";
                expr(*e.args[0], scope, out);
                out += ")";
                return Type::Integer;
            }
            std::string operand;
            Type t = expr(*e.args[0], scope, operand);
            out += "(" + e.text;
            // A sign on a text or a bind reads it as a number: -'5' prints (-ora_to_number('5'))
            // and is Number.
            if (t == Type::Text || is_placeholder(operand)) {
                out += "ora_to_number(" + operand + ")";
                t = Type::Number;
            } else {
                out += operand;
            }
            out += ")";
            return t;
        }
        case ExprKind::Binary:
            return binary(e, scope, out);
        case ExprKind::Function:
            return function(e, scope, out);
        case ExprKind::Case:
            return case_expr(e, scope, out);
        case ExprKind::In: {
            std::string left;
            Type lt = expr(*e.args[0], scope, left);
            out += "(";
            if (e.query) {
                std::string sub;
                Shape s = select(*e.query, &scope, sub);
                // When the sub-query's shape is unknown, its column count is not checked and its
                // type counts as Null.
                if (s.known && s.names.size() != 1)
                    fail(e.begin, "the sub-query of IN must yield one column");
                const Type st = s.known ? s.types[0] : Type::Null;
                // The text side converts to the other side's type, as for =.
                if (lt == Type::Text && (numeric(st) || st == Type::DateTime)) {
                    coerce_to(st, lt, left);
                } else if (st == Type::Text && (numeric(lt) || lt == Type::DateTime)) {
                    std::string column;
                    append_quoted(column, s.names[0]);
                    coerce_to(lt, st, column);
                    sub = "SELECT " + column + " FROM (" + sub + ")";
                }
                out += left;
                out += e.negated ? " NOT IN (" : " IN (";
                out += sub;
                out += "))";
                return Type::Integer;
            }
            std::vector<std::string> values;
            bool text_needs_number = false;
            bool text_needs_date = false;
            // A text value converts toward a number or date left side; when the left is text and a
            // value is a number or a date, the left converts instead, a date taking precedence
            // over a number: text_col IN (1, 2) prints ora_to_number(text_col) IN (1, 2).
            for (std::size_t i = 1; i < e.args.size(); ++i) {
                std::string v;
                Type vt = expr(*e.args[i], scope, v);
                if (numeric(vt) && lt == Type::Text)
                    text_needs_number = true;
                if (vt == Type::DateTime && lt == Type::Text)
                    text_needs_date = true;
                coerce_to(lt, vt, v);
                values.push_back(std::move(v));
            }
            if (text_needs_date) {
                left = "ora_to_date(" + left + ")";
            } else if (text_needs_number) {
                left = "ora_to_number(" + left + ")";
            }
            out += left;
            out += e.negated ? " NOT IN (" : " IN (";
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (i > 0)
                    out += ", ";
                out += values[i];
            }
            out += "))";
            return Type::Integer;
        }
        case ExprKind::Exists:
            out += e.negated ? "(NOT EXISTS (" : "(EXISTS (";
            select(*e.query, &scope, out);
            out += "))";
            return Type::Integer;
        case ExprKind::Between: {
            std::string a, lo, hi;
            Type ta = expr(*e.args[0], scope, a);
            Type tl = expr(*e.args[1], scope, lo);
            Type th = expr(*e.args[2], scope, hi);
            // The operand is copied so each bound converts it on its own. When the copies end up
            // different, BETWEEN is split: a text x BETWEEN 1 AND 'z' prints ((ora_to_number(x) >=
            // 1 AND x <= 'z')).
            std::string a2 = a;
            coerce_pair(a, ta, lo, tl);
            coerce_pair(a2, ta, hi, th);
            if (a != a2) {
                out += e.negated ? "(NOT (" : "((";
                out += a + " >= " + lo + " AND " + a2 + " <= " + hi + "))";
                return Type::Integer;
            }
            out += "(" + a + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + lo + " AND " + hi + ")";
            return Type::Integer;
        }
        case ExprKind::Like: {
            // Every LIKE operand, the pattern included, goes through text_argument in order, so a
            // date takes its default text form.
            out += e.negated ? "(NOT dero_like(" : "(dero_like(";
            for (std::size_t i = 0; i < e.args.size(); ++i) {
                if (i > 0)
                    out += ", ";
                text_argument(*e.args[i], scope, out);
            }
            out += "))";
            return Type::Integer;
        }
        case ExprKind::IsNull:
            out += "(";
            expr(*e.args[0], scope, out);
            out += e.negated ? " IS NOT NULL)" : " IS NULL)";
            return Type::Integer;
        case ExprKind::Subquery: {
            out += "(";
            Shape s = select(*e.query, &scope, out);
            out += ")";
            if (s.known && s.names.size() != 1)
                fail(e.begin, "a sub-query used as a value must yield one column");
            // The sub-query's first column type is the value's type, and Null when its shape is
            // unknown.
            return s.known && !s.types.empty() ? s.types[0] : Type::Null;
        }
    }
    fail(e.begin, "unsupported expression");
}

// A value that is used as text: dates take Oracle's default text form.
void Emitter::text_argument(const Expr& e, const Scope& scope, std::string& out) {
    std::string v;
    Type t = expr(e, scope, v);
    if (t == Type::DateTime) {
        out += "ora_to_char_date(" + v + ")";
    } else {
        out += v;
    }
}

Type Emitter::column(const Expr& e, const Scope& scope, std::string& out) {
    // bind_column decides whether the name is a column, SYSDATE, or a NEXTVAL or CURRVAL, and
    // supplies the qualifier and type; for the latter two the qualifier is passed as a string
    // literal.
    const ColumnBinding b = binder_.bind_column(e, scope);
    switch (b.kind) {
        case ColumnBinding::Kind::Sysdate:
            out += "dero_sysdate()";
            break;
        case ColumnBinding::Kind::NextValue:
        case ColumnBinding::Kind::CurrentValue:
            out += b.kind == ColumnBinding::Kind::NextValue ? "dero_nextval(" : "dero_currval(";
            append_string(out, b.qualifier);
            out += ")";
            break;
        case ColumnBinding::Kind::Column:
            // A column is printed qualified by the binding's qualifier when it has one, and bare
            // otherwise.
            if (!b.qualifier.empty()) {
                append_quoted(out, b.qualifier);
                out += '.';
            }
            append_quoted(out, e.text);
            break;
    }
    return b.type;
}

void Emitter::flatten_concat(const Expr& e, std::vector<const Expr*>& parts) {
    // Flattening a || b || c gives [a, b, c] however the tree nests, so a single dero_concat call
    // takes every part.
    if (e.kind == ExprKind::Binary && e.text == "||") {
        flatten_concat(*e.args[0], parts);
        flatten_concat(*e.args[1], parts);
    } else {
        parts.push_back(&e);
    }
}

Type Emitter::binary(const Expr& e, const Scope& scope, std::string& out) {
    const std::string& op = e.text;
    // AND and OR always return Integer, the 0-or-1 value of a condition.
    if (op == "AND" || op == "OR") {
        out += "(";
        condition(*e.args[0], scope, out);
        out += " " + op + " ";
        condition(*e.args[1], scope, out);
        out += ")";
        return Type::Integer;
    }
    if (op == "||") {
        std::vector<const Expr*> parts;
        flatten_concat(e, parts);
        out += "dero_concat(";
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0)
                out += ", ";
            text_argument(*parts[i], scope, out);
        }
        out += ")";
        return Type::Text;
    }
    std::string a, b;
    Type ta = expr(*e.args[0], scope, a);
    Type tb = expr(*e.args[1], scope, b);
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
        // Comparisons convert the text side toward a number or date side, and <> prints as !=: '5'
        // = n with a numeric n prints (ora_to_number('5') = n).
        coerce_pair(a, ta, b, tb);
        out += "(" + a + " " + (op == "<>" ? "!=" : op) + " " + b + ")";
        return Type::Integer;
    }
    // Arithmetic: texts (and binds) take part as numbers.
    if (ta == Type::Text || is_placeholder(a)) {
        a = "ora_to_number(" + a + ")";
        ta = Type::Number;
    }
    if (tb == Type::Text || is_placeholder(b)) {
        b = "ora_to_number(" + b + ")";
        tb = Type::Number;
    }
    // Division always goes through ora_div and yields Number, even for two integers, so 7 / 2 is
    // Number.
    if (op == "/") {
        out += "ora_div(" + a + ", " + b + ")";
        return Type::Number;
    }
    out += "(" + a + " " + op + " " + b + ")";
    // By this point texts are numbers. date + n and n + date give DateTime, date - date gives
    // Number, and date - n gives DateTime.
    if (op == "+") {
        if (ta == Type::DateTime || tb == Type::DateTime)
            return Type::DateTime;
    } else if (op == "-") {
        if (ta == Type::DateTime)
            return tb == Type::DateTime ? Type::Number : Type::DateTime;
    }
    // Otherwise two integers stay Integer, two unknowns stay Null, and any other mix, such as
    // Integer with Null, gives Number.
    if (ta == Type::Integer && tb == Type::Integer)
        return Type::Integer;
    if (ta == Type::Null && tb == Type::Null)
        return Type::Null;
    return Type::Number;
}

Type Emitter::case_expr(const Expr& e, const Scope& scope, std::string& out) {
    std::size_t i = 0;
    std::string operand;
    Type operand_type = Type::Null;
    if (e.case_has_operand) {
        operand_type = expr(*e.args[0], scope, operand);
        i = 1;
    }
    // args holds an optional operand, then WHEN and THEN pairs, then an optional ELSE; pairs_end
    // stops before the ELSE.
    const std::size_t pairs_end = e.args.size() - (e.case_has_else ? 1 : 0);
    std::vector<std::string> whens;
    Results results;
    for (; i + 1 < pairs_end + 1 && i < pairs_end; i += 2) {
        std::string when;
        if (e.case_has_operand) {
            // Each WHEN compares a fresh copy of the operand, so a conversion made for one WHEN
            // does not carry into the next, and the operand's text repeats in every WHEN.
            std::string a = operand;
            std::string w;
            Type wt = expr(*e.args[i], scope, w);
            coerce_pair(a, operand_type, w, wt);
            when = "(" + a + " = " + w + ")";
        } else {
            condition(*e.args[i], scope, when);
        }
        whens.push_back(std::move(when));
        std::string v;
        Type t = expr(*e.args[i + 1], scope, v);
        results.add(std::move(v), t);
    }
    if (e.case_has_else) {
        std::string v;
        Type t = expr(*e.args.back(), scope, v);
        results.add(std::move(v), t);
    }
    // Results convert only once all are known, since the type that sets them can come after an
    // untyped one.
    results.convert();
    out += "CASE";
    for (std::size_t w = 0; w < whens.size(); ++w)
        out += " WHEN " + whens[w] + " THEN " + results.values[w];
    if (e.case_has_else)
        out += " ELSE " + results.values.back();
    out += " END";
    return results.type;
}

// DECODE(e, s1, r1, s2, r2, ..., [default]) with NULL matching NULL.
Type Emitter::decode(const Expr& e, const Scope& scope, std::string& out) {
    std::string value;
    Type vt = expr(*e.args[0], scope, value);
    const std::size_t n = e.args.size();
    // After the value, an odd number of remaining arguments means there is a default: DECODE(x, 1,
    // 'a', 'b') has 3 left, so 'b' is the default.
    const bool has_default = (n - 1) % 2 == 1;
    const std::size_t pairs_end = has_default ? n - 1 : n;
    std::vector<std::string> whens;
    Results results;
    for (std::size_t i = 1; i + 1 < pairs_end + 1 && i < pairs_end; i += 2) {
        std::string a = value;
        std::string s;
        Type st = expr(*e.args[i], scope, s);
        coerce_pair(a, vt, s, st);
        // IS instead of = lets NULL match NULL: DECODE(x, NULL, 'none') prints CASE WHEN x IS NULL
        // THEN 'none' END.
        whens.push_back(a + " IS " + s);
        std::string v;
        Type t = expr(*e.args[i + 1], scope, v);
        results.add(std::move(v), t);
    }
    if (has_default) {
        std::string v;
        Type t = expr(*e.args[n - 1], scope, v);
        results.add(std::move(v), t);
    }
    results.convert();
    out += "CASE";
    for (std::size_t w = 0; w < whens.size(); ++w)
        out += " WHEN " + whens[w] + " THEN " + results.values[w];
    if (has_default)
        out += " ELSE " + results.values.back();
    out += " END";
    // The type is the first known result type, or Null when every result is untyped.
    return results.type;
}

}  // namespace dero::db::sqlite
