/*
 * Helpers shared by the rewrite passes: errors that carry a position in the statement, searches of
 * an expression tree for ROWNUM or (+) markers, and the split of a WHERE clause into its AND
 * conjuncts and their rejoining. The searches go through a node's arguments and its OVER clause
 * but not into its sub-query.
 */
#include "db/error.hpp"
#include "db/sqlite/rewrite.hpp"
#include "db/sqlite/tokenizer.hpp"

namespace dero::db::sqlite {

// Always throws; the message ends with the position that describe_position derives from the offset
// into the statement text.
void fail_at(std::string_view sql, std::size_t offset, const std::string& what) {
    throw DatabaseError("cannot translate statement: " + what + " at " +
                        describe_position(sql, offset));
}

namespace {

// Depth-first and stops at the first match; null arguments are skipped, while partition and ORDER
// BY entries of a window are dereferenced as they stand.
template <typename Pred>
bool any_node(const ast::Expr& e, Pred pred) {
    if (pred(e))
        return true;
    for (const auto& a : e.args)
        if (a && any_node(*a, pred))
            return true;
    if (e.over) {
        for (const auto& p : e.over->partition)
            if (any_node(*p, pred))
                return true;
        for (const auto& o : e.over->order)
            if (any_node(*o.expr, pred))
                return true;
    }
    return false;
}

}  // namespace

bool contains_rownum(const ast::Expr& e) {
    return any_node(e, [](const ast::Expr& x) { return x.kind == ast::ExprKind::Rownum; });
}

bool contains_outer_marker(const ast::Expr& e) {
    return any_node(
        e, [](const ast::Expr& x) { return x.kind == ast::ExprKind::Column && x.outer_marker; });
}

// Takes ownership of a non-null tree and moves the operands out of each AND node, so the emptied
// nodes are freed; order is kept, e.g. (a AND b) AND c gives [a, b, c].
void split_and(ast::ExprPtr e, std::vector<ast::ExprPtr>& out) {
    if (e->kind == ast::ExprKind::Binary && e->text == "AND") {
        split_and(std::move(e->args[0]), out);
        split_and(std::move(e->args[1]), out);
    } else {
        out.push_back(std::move(e));
    }
}

// Builds a left-deep tree, [a, b, c] becoming (a AND b) AND c, each node spanning from its first
// to its last part; an empty list gives a null pointer, which drops the WHERE clause.
ast::ExprPtr join_and(std::vector<ast::ExprPtr> parts) {
    ast::ExprPtr out;
    for (auto& p : parts) {
        if (!out) {
            out = std::move(p);
            continue;
        }
        auto e = std::make_unique<ast::Expr>();
        e->kind = ast::ExprKind::Binary;
        e->text = "AND";
        e->begin = out->begin;
        e->end = p->end;
        e->args.push_back(std::move(out));
        e->args.push_back(std::move(p));
        out = std::move(e);
    }
    return out;
}

}  // namespace dero::db::sqlite
