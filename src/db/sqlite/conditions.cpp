/*
 * Checks that each expression of a parsed statement plays the role its place demands: a condition
 * (comparison, AND/OR/NOT, IN, EXISTS, BETWEEN, LIKE, IS NULL) where a truth value is expected,
 * and a value everywhere else. Checker walks top-down through queries, blocks, FROM items and
 * expressions, calling condition or value for each place, and children then gives each operand its
 * role from the parent node. The first mismatch ends the walk through fail_at at the offending
 * expression's offset.
 */
#include "db/sqlite/conditions.hpp"

#include "db/sqlite/rewrite.hpp"

namespace dero::db::sqlite {

namespace {

using namespace ast;

// Classification rests on node kind and operator text alone: a Binary + or a Unary minus is a
// value.
bool is_condition(const Expr& e) {
    switch (e.kind) {
        case ExprKind::In:
        case ExprKind::Exists:
        case ExprKind::Between:
        case ExprKind::Like:
        case ExprKind::IsNull:
            return true;
        case ExprKind::Unary:
            return e.text == "NOT";
        case ExprKind::Binary:
            return e.text == "AND" || e.text == "OR" || e.text == "=" || e.text == "<>" ||
                   e.text == "<" || e.text == ">" || e.text == "<=" || e.text == ">=";
        default:
            return false;
    }
}

class Checker {
  public:
    explicit Checker(std::string_view sql) : sql_(sql) {}

    // INSERT rows, SET values and column defaults must be values; the statement's WHERE must be a
    // condition.
    void statement(const Statement& st) {
        if (st.query)
            query(*st.query);
        for (const auto& row : st.values)
            for (const auto& v : row)
                value(*v);
        for (const auto& a : st.assignments)
            value(*a.value);
        if (st.where)
            condition(*st.where);
        for (const auto& c : st.column_defs)
            if (c.default_value)
                value(*c.default_value);
    }

  private:
    void query(const Select& s) {
        // WITH queries are walked before the blocks, and every ORDER BY term is checked as a
        // value.
        for (const auto& ct : s.with)
            query(*ct.query);
        for (const auto& c : s.cores)
            core(c);
        for (const auto& o : s.order_by)
            value(*o.expr);
    }

    void core(const Core& c) {
        // When nested is set, only the nested query is walked and the block's own items and
        // clauses are skipped.
        if (c.nested) {
            query(*c.nested);
            return;
        }
        // Star items are skipped; every other select-list item must be a value.
        for (const auto& item : c.items)
            if (item.expr->kind != ExprKind::Star)
                value(*item.expr);
        for (const auto& f : c.from)
            table(*f);
        if (c.where)
            condition(*c.where);
        for (const auto& g : c.group_by)
            value(*g);
        if (c.having)
            condition(*c.having);
    }

    // Joins recurse into both sides, and an ON clause must be a condition.
    void table(const TableRef& t) {
        if (t.query)
            query(*t.query);
        if (t.left)
            table(*t.left);
        if (t.right)
            table(*t.right);
        if (t.on)
            condition(*t.on);
    }

    void condition(const Expr& e) {
        if (!is_condition(e))
            fail_at(sql_, e.begin, "a value where a condition is expected");
        children(e);
    }

    void value(const Expr& e) {
        if (is_condition(e))
            fail_at(sql_, e.begin, "a condition where a value is expected");
        children(e);
    }

    // The operands of a node, each in the role the node gives it.
    void children(const Expr& e) {
        switch (e.kind) {
            case ExprKind::Unary:
            case ExprKind::Binary:
                for (const auto& a : e.args) {
                    // Operands of AND, OR and NOT are conditions; those of any other operator,
                    // comparisons included, are values.
                    if (e.text == "AND" || e.text == "OR" || e.text == "NOT")
                        condition(*a);
                    else
                        value(*a);
                }
                break;
            case ExprKind::Case: {
                // Searched CASE: WHEN takes conditions; CASE x WHEN takes values.
                const std::size_t first = e.case_has_operand ? 1 : 0;
                const std::size_t pairs_end = e.args.size() - (e.case_has_else ? 1 : 0);
                for (std::size_t i = 0; i < e.args.size(); ++i) {
                    const bool when = i >= first && i < pairs_end && (i - first) % 2 == 0;
                    if (when && !e.case_has_operand)
                        condition(*e.args[i]);
                    else
                        value(*e.args[i]);
                }
                break;
            }
            default:
                // Null argument slots are skipped.
                for (const auto& a : e.args)
                    if (a)
                        value(*a);
                break;
        }
        // Sub-queries are walked as queries, and window PARTITION BY and ORDER BY terms as values.
        if (e.query)
            query(*e.query);
        if (e.over) {
            for (const auto& p : e.over->partition)
                value(*p);
            for (const auto& o : e.over->order)
                value(*o.expr);
        }
    }

    std::string_view sql_;
};

}  // namespace

void check_conditions(const Statement& statement, std::string_view sql) {
    Checker(sql).statement(statement);
}

}  // namespace dero::db::sqlite
