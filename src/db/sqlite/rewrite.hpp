#pragma once

// Rewrite passes applied to one query block before it is printed.

#include <string_view>
#include <vector>

#include "db/sqlite/ast.hpp"
#include "db/sqlite/translator.hpp"

namespace dero::db::sqlite {

// Turns Oracle's (+) outer joins of a block with comma-separated FROM items
// into LEFT JOINs: every WHERE conjunct that marks columns of one table with
// (+) moves into that table's ON clause, and the FROM items are reordered so
// that a table comes after the tables its ON clause refers to. Does nothing
// to a block without markers.
void rewrite_outer_joins(ast::Core& core, const Catalog& catalog, std::string_view sql);

// Removes the WHERE conjunct ROWNUM = 1 / ROWNUM <= n / ROWNUM < n (or the
// mirrored forms) and records the row limit on the block. Any other use of
// ROWNUM in WHERE is refused.
void extract_rownum_limit(ast::Core& core, std::string_view sql);

// Helpers shared by the passes and the printer.
[[noreturn]] void fail_at(std::string_view sql, std::size_t offset, const std::string& what);
bool contains_rownum(const ast::Expr& e);  // not looking into sub-queries
bool contains_outer_marker(const ast::Expr& e);
// The conjuncts of an AND tree, in order, and back.
void split_and(ast::ExprPtr e, std::vector<ast::ExprPtr>& out);
ast::ExprPtr join_and(std::vector<ast::ExprPtr> parts);

}  // namespace dero::db::sqlite
