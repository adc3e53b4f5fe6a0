#include <charconv>

#include "db/sqlite/rewrite.hpp"

namespace dero::db::sqlite {

namespace {

using ast::Expr;
using ast::ExprKind;
using ast::ExprPtr;

std::optional<std::int64_t> whole_number(const Expr& e) {
    if (e.kind != ExprKind::Number)
        return std::nullopt;
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(e.text.data(), e.text.data() + e.text.size(), v);
    if (ec != std::errc() || p != e.text.data() + e.text.size())
        return std::nullopt;
    return v;
}

// The limit a conjunct puts on ROWNUM, or nullopt when it is not a limit.
std::optional<std::int64_t> limit_of(const Expr& e) {
    if (e.kind != ExprKind::Binary || e.args.size() != 2)
        return std::nullopt;
    std::string op = e.text;
    const Expr* a = e.args[0].get();
    const Expr* b = e.args[1].get();
    if (b->kind == ExprKind::Rownum && a->kind != ExprKind::Rownum) {
        std::swap(a, b);
        if (op == "<") {
            op = ">";
        } else if (op == ">") {
            op = "<";
        } else if (op == "<=") {
            op = ">=";
        } else if (op == ">=") {
            op = "<=";
        }
    }
    if (a->kind != ExprKind::Rownum)
        return std::nullopt;
    auto n = whole_number(*b);
    if (!n)
        return std::nullopt;
    // ROWNUM = n for n > 1 never holds: the first row fetched is always row 1.
    if (op == "=")
        return *n == 1 ? 1 : 0;
    if (op == "<=")
        return std::max<std::int64_t>(*n, 0);
    if (op == "<")
        return std::max<std::int64_t>(*n - 1, 0);
    return std::nullopt;
}

}  // namespace

void extract_rownum_limit(ast::Core& core, std::string_view sql) {
    if (!core.where || !contains_rownum(*core.where))
        return;
    std::vector<ExprPtr> parts;
    split_and(std::move(core.where), parts);
    std::vector<ExprPtr> kept;
    for (auto& p : parts) {
        if (!contains_rownum(*p)) {
            kept.push_back(std::move(p));
            continue;
        }
        auto n = limit_of(*p);
        if (!n)
            fail_at(sql, p->begin, "unsupported use of ROWNUM in WHERE");
        core.limit = core.limit ? std::min(*core.limit, *n) : *n;
    }
    core.where = join_and(std::move(kept));
    // Oracle numbers rows before grouping, DISTINCT and aggregation; a
    // limit there would change the rows those see.
    if (core.distinct || !core.group_by.empty() || core.having)
        fail_at(sql, core.begin, "unsupported ROWNUM limit in a grouped or DISTINCT query");
}

}  // namespace dero::db::sqlite
