// Calls: Oracle's built-ins through their table (TO_CHAR, TO_DATE, TRUNC
// and ROUND choose between the number and the date form by their
// arguments), aggregates and analytic functions with their OVER clause, and
// the schema's stored functions with named arguments.

#include "db/sqlite/emitter.hpp"

#include <algorithm>

#include "db/sqlite/builtins.hpp"
#include "db/sqlite/conversions.hpp"
#include "db/sqlite/sql_text.hpp"

namespace dero::db::sqlite {

using namespace ast;

namespace {

bool is_text_literal(const Expr& e) {
    return e.kind == ExprKind::String;
}

}  // namespace

Type Emitter::function(const Expr& e, const Scope& scope, std::string& out) {
    // Only a call whose qualifier has size at most one is looked up among built-ins; otherwise, or
    // when no built-in matches, it goes to stored_function.
    const bool qualified = e.qualifier.size() > 1;
    const Builtin* builtin = qualified ? nullptr : find_builtin(e.text);
    if (!builtin)
        return stored_function(e, scope, out);

    const int n = static_cast<int>(e.args.size());
    if (!e.arg_names.empty())
        fail(e.begin, "named arguments to built-in " + e.text);
    if (e.star_argument && e.text != "COUNT")
        fail(e.begin, "unexpected * in " + e.text);
    // A negative max_args means no upper bound: with min 1 and max -1, any count from 1 upward is
    // accepted.
    if (n < builtin->min_args || (builtin->max_args >= 0 && n > builtin->max_args))
        fail(e.begin, "wrong number of arguments to " + e.text);
    if (e.distinct && !builtin->aggregate)
        fail(e.begin, "unexpected DISTINCT in " + e.text);
    if (builtin->window_only && !e.over)
        fail(e.begin, e.text + " needs an OVER clause");
    if (e.over && !builtin->aggregate && !builtin->window_only)
        fail(e.begin, "unsupported OVER clause on " + e.text);
    // n does not count *, so COUNT() with neither * nor an argument is refused here even when the
    // table's minimum is 0.
    if (e.text == "COUNT" && n == 0 && !e.star_argument)
        fail(e.begin, "wrong number of arguments to COUNT");

    // DECODE emits its own CASE from the raw arguments and returns before they are printed below.
    if (e.text == "DECODE")
        return decode(e, scope, out);

    std::vector<std::string> args(e.args.size());
    std::vector<Type> types(e.args.size());
    // Each argument is emitted once into its own string, so its inferred type can choose the form
    // used below.
    for (std::size_t i = 0; i < e.args.size(); ++i)
        types[i] = expr(*e.args[i], scope, args[i]);

    auto call = [&](std::string_view name, std::size_t count) {
        out += name;
        out += '(';
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                out += ", ";
            out += args[i];
        }
        out += ')';
    };
    const Type t0 = types.empty() ? Type::Null : types[0];
    if (e.text == "TO_CHAR") {
        // A date argument takes the date form; so does an untyped one (a bind or NULL) whose
        // second argument is a text literal that is_number_mask rejects.
        const bool date =
            t0 == Type::DateTime || (t0 == Type::Null && n >= 2 && is_text_literal(*e.args[1]) &&
                                     !is_number_mask(e.args[1]->text));
        // At most the first two arguments are printed, so a third argument to TO_CHAR is not
        // passed on.
        call(date ? "ora_to_char_date" : "ora_to_char", std::min<std::size_t>(args.size(), 2));
        return Type::Text;
    }
    if (e.text == "TO_DATE") {
        if (t0 == Type::DateTime) {
            // Oracle turns the date into text first, then reads it back.
            out += "ora_to_date(ora_to_char_date(" + args[0];
            // With a mask both calls take it: TO_DATE(d, m) prints ora_to_date(ora_to_char_date(d,
            // m), m).
            if (n >= 2)
                out += ", " + args[1];
            out += ")";
            if (n >= 2)
                out += ", " + args[1];
            out += ")";
            return Type::DateTime;
        }
        call("ora_to_date", std::min<std::size_t>(args.size(), 2));
        return Type::DateTime;
    }
    if (e.text == "TRUNC" || e.text == "ROUND") {
        // An untyped first argument counts as a date only with exactly two arguments, the second a
        // text literal: TRUNC(?1, 'MM') takes the date form and TRUNC(?1, 2) the number form.
        const bool date =
            t0 == Type::DateTime || (t0 == Type::Null && n == 2 && is_text_literal(*e.args[1]));
        if (date) {
            call(e.text == "TRUNC" ? "ora_trunc_date" : "ora_round_date", args.size());
            return Type::DateTime;
        }
        call(e.text == "TRUNC" ? "ora_trunc" : "ora_round", args.size());
        // An Integer argument stays Integer; anything else, untyped included, yields Number.
        return t0 == Type::Integer ? Type::Integer : Type::Number;
    }

    // SUM and AVG read texts as numbers the way arithmetic does; SQLite's
    // own reading would take "12.5" and count "abc" as 0. A value of
    // unknown type may be a text too (a bind, a column of a union).
    if ((e.text == "SUM" || e.text == "AVG") && !args.empty() && !numeric(types[0])) {
        args[0] = "ora_to_number(" + args[0] + ")";
        types[0] = Type::Number;
    }

    // NVL and COALESCE take the type of their first argument, NVL2 of
    // its second; while that type is unknown the first known one stands.
    Type leading = Type::Null;
    if (builtin->ret == Ret::FirstKnown) {
        // NVL2's result type starts at its second argument; its first is not converted.
        const std::size_t from = e.text == "NVL2" ? 1 : 0;
        leading = types[from];
        // While the leading type is unknown nothing converts: NVL(?1, 5) prints 5 unchanged and
        // returns Integer from the fallback in the switch below.
        for (std::size_t i = from + 1; i < args.size() && leading != Type::Null; ++i)
            convert_to_result(leading, types[i], args[i]);
    }

    // builtin->sqlite is the name emitted; DISTINCT and * go inside the parentheses and the OVER
    // clause after them.
    out += builtin->sqlite;
    out += '(';
    if (e.distinct)
        out += "DISTINCT ";
    if (e.star_argument)
        out += "*";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += args[i];
    }
    out += ')';
    if (e.over)
        window(*e.over, scope, out);

    // Arg0 and Sum read t0, the type from before SUM or AVG wrapped a text argument, so a text SUM
    // still returns Number.
    switch (builtin->ret) {
        case Ret::Text:
            return Type::Text;
        case Ret::Number:
            return Type::Number;
        case Ret::Integer:
            return Type::Integer;
        case Ret::Date:
            return Type::DateTime;
        case Ret::Arg0:
            return t0;
        case Ret::Sum:
            return t0 == Type::Integer ? Type::Integer : Type::Number;
        case Ret::FirstKnown: {
            if (leading != Type::Null)
                return leading;
            std::size_t from = e.text == "NVL2" ? 1 : 0;
            for (std::size_t i = from; i < types.size(); ++i)
                if (types[i] != Type::Null)
                    return types[i];
            return Type::Null;
        }
    }
    return Type::Null;
}

void Emitter::window(Window& w, const Scope& scope, std::string& out) {
    out += " OVER (";
    // PARTITION BY and ORDER BY are each printed only when non-empty, so an empty window prints "
    // OVER ()".
    if (!w.partition.empty()) {
        out += "PARTITION BY ";
        for (std::size_t i = 0; i < w.partition.size(); ++i) {
            if (i > 0)
                out += ", ";
            expr(*w.partition[i], scope, out);
        }
    }
    if (!w.order.empty()) {
        if (!w.partition.empty())
            out += " ";
        out += "ORDER BY ";
        for (std::size_t i = 0; i < w.order.size(); ++i) {
            if (i > 0)
                out += ", ";
            // Each order key's inferred type decides whether the linguistic collation is added; it
            // goes before the direction that order_suffix appends.
            append_sort_collation(expr(*w.order[i].expr, scope, out), out);
            order_suffix(w.order[i], out);
        }
    }
    out += ")";
}

// A stored function of the schema (F_X or PCK_X.F_Y), with named
// arguments put in the order of its declaration.
Type Emitter::stored_function(const Expr& e, const Scope& scope, std::string& out) {
    // fail does not return, so sig is non-null past this check.
    const FunctionSignature* sig = binder_.catalog().function(e.text);
    if (!sig)
        fail(e.begin, "unknown function " + e.text);
    if (e.over || e.distinct || e.star_argument)
        fail(e.begin, "unsupported call form of function " + e.text);
    const std::size_t count = sig->parameters.size();
    // slots[k] holds the argument for the k-th declared parameter; positional arguments fill by
    // their index and named ones by name, and the two can be mixed.
    std::vector<const Expr*> slots(count, nullptr);
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        const std::string name = e.arg_names.empty() ? "" : e.arg_names[i];
        std::size_t slot = i;
        if (!name.empty()) {
            auto it = std::find(sig->parameters.begin(), sig->parameters.end(), name);
            if (it == sig->parameters.end())
                fail(e.args[i]->begin, "function " + e.text + " has no parameter " + name);
            slot = static_cast<std::size_t>(it - sig->parameters.begin());
        }
        // A positional argument beyond the declared parameters, such as a third one to a
        // two-parameter function, is refused.
        if (slot >= count)
            fail(e.args[i]->begin, "too many arguments to " + e.text);
        if (slots[slot])
            fail(e.args[i]->begin,
                 "parameter " + sig->parameters[slot] + " of " + e.text + " given twice");
        slots[slot] = e.args[i].get();
    }
    // Parameters after the last filled slot are left out of the call, and gaps before it print
    // NULL: for parameters A, B, C with only C given, the call is name(NULL, NULL, c).
    std::size_t last = count;
    while (last > 0 && !slots[last - 1])
        --last;
    out += sig->sqlite_name;
    out += '(';
    for (std::size_t i = 0; i < last; ++i) {
        if (i > 0)
            out += ", ";
        if (slots[i]) {
            expr(*slots[i], scope, out);
        } else {
            out += "NULL";
        }
    }
    out += ')';
    // Arguments are printed without conversion to parameter types; the declared result type is
    // returned.
    return sig->result;
}

}  // namespace dero::db::sqlite
