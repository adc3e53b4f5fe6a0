// Query blocks: compounds, the select list, FROM items and joins, ORDER BY
// with Oracle's NULL placement and the session's text order, and the
// ROWNUM forms (a row limit taken before sorting, row numbers in the order
// of the ordered sub-query a block reads).

#include "db/sqlite/emitter.hpp"

#include <algorithm>
#include <charconv>

#include "db/sqlite/builtins.hpp"
#include "db/sqlite/conversions.hpp"
#include "db/sqlite/rewrite.hpp"
#include "db/sqlite/sql_text.hpp"

namespace dero::db::sqlite {

using namespace ast;

// A query with its named queries (WITH) first: SQLite reads the clause as
// Oracle does, and the names are known to the binder until the query ends.
Shape Emitter::select(Select& s, const Scope* parent, std::string& out) {
    // The guard lowers depth_ again in its destructor, so every return path out of this call
    // restores the nesting count.
    DepthGuard guard(*this, s.begin);
    // Remembers how many named queries the binder already holds, so that drop_named_queries below
    // removes only the names this WITH added. Names from an enclosing query stay visible.
    const std::size_t named = binder_.named_query_count();
    if (!s.with.empty()) {
        out += "WITH ";
        for (std::size_t i = 0; i < s.with.size(); ++i) {
            CommonTable& ct = s.with[i];
            // Compares each name only with the earlier names in the same WITH, by exact text.
            for (std::size_t k = 0; k < i; ++k)
                if (s.with[k].name == ct.name)
                    fail(ct.begin, "query name " + ct.name + " given twice");
            if (i > 0)
                out += ", ";
            append_quoted(out, ct.name);
            if (!ct.columns.empty()) {
                out += " (";
                for (std::size_t k = 0; k < ct.columns.size(); ++k) {
                    if (k > 0)
                        out += ", ";
                    append_quoted(out, ct.columns[k]);
                }
                out += ")";
            }
            out += " AS (";
            // Each named query is emitted before its own name is registered. It can read the names
            // declared before it, but not itself or later ones.
            Shape shape = select(*ct.query, parent, out);
            out += ")";
            if (!ct.columns.empty()) {
                // The count check runs only when the query's columns are known. For example, WITH
                // q (a, b) AS (SELECT x FROM t) fails with "names 2 columns for a query of 1".
                if (shape.known && shape.names.size() != ct.columns.size())
                    fail(ct.begin,
                         "query " + ct.name + " names " + std::to_string(ct.columns.size()) +
                             " columns for a query of " + std::to_string(shape.names.size()));
                // The column list replaces the query's own names. For a query whose columns were
                // unknown, each type becomes Null and the shape is then treated as known.
                shape.names = ct.columns;
                if (!shape.known)
                    shape.types.assign(ct.columns.size(), Type::Null);
                shape.known = true;
            }
            binder_.add_named_query(ct.name, std::move(shape));
        }
        out += " ";
    }
    Shape shape = query_body(s, parent, out);
    // Removes this block's named queries once the body is written, so they do not leak into
    // sibling or enclosing queries.
    binder_.drop_named_queries(named);
    return shape;
}

Shape Emitter::query_body(Select& s, const Scope* parent, std::string& out) {
    // A single block receives the statement's ORDER BY so it can sort by aliases or expressions
    // and combine the order with a ROWNUM limit.
    if (s.cores.size() == 1)
        return core(s.cores[0], parent, &s.order_by, out, false);
    Shape shape;
    for (std::size_t i = 0; i < s.cores.size(); ++i) {
        if (i > 0) {
            const std::string& op = s.set_operators[i - 1];
            // MINUS becomes EXCEPT. Any other operator, such as UNION ALL, is copied with single
            // spaces around it.
            out += op == "MINUS" ? " EXCEPT " : " " + op + " ";
        }
        // Members get no ORDER BY and are flagged as members, so core wraps any member that needs
        // its own LIMIT or ORDER BY in a sub-select.
        Shape member = core(s.cores[i], parent, nullptr, out, true);
        if (i == 0) {
            shape = std::move(member);
        } else {
            if (shape.known && member.known && member.names.size() != shape.names.size())
                fail(s.cores[i].begin, "query block has incorrect number of result columns");
            // A column that the first member types as Null, for example a NULL literal, takes the
            // type of the next member that types it. SELECT NULL … UNION SELECT 'a' … yields that
            // later member's type for column 1.
            if (shape.known && member.known)
                for (std::size_t k = 0; k < shape.types.size(); ++k)
                    if (shape.types[k] == Type::Null)
                        shape.types[k] = member.types[k];
        }
    }
    if (!s.order_by.empty()) {
        out += " ORDER BY ";
        for (std::size_t i = 0; i < s.order_by.size(); ++i) {
            if (i > 0)
                out += ", ";
            OrderItem& o = s.order_by[i];
            const Expr& e = *o.expr;
            // The compound's ORDER BY can only use positions or bare output names. Positions are
            // copied as written.
            if (e.kind == ExprKind::Number) {
                out += e.text;
            } else if (e.kind == ExprKind::Column && !e.outer_marker) {
                append_quoted(out, e.text);
            } else {
                fail(e.begin, "ORDER BY of a compound query must name a column or its position");
            }
            // Each key's collation comes from the compound's shape, looked up by position or by
            // name.
            append_sort_collation(
                type_at(shape.names, shape.types, e.text, e.kind == ExprKind::Number), out);
            order_suffix(o, out);
        }
    }
    return shape;
}

// Both branches write an explicit NULLS clause, so SQLite's default never applies. With no NULLS
// given, DESC becomes " DESC NULLS FIRST" and ASC becomes " NULLS LAST". An explicit choice is
// kept as given.
void Emitter::order_suffix(const OrderItem& o, std::string& out) {
    // Oracle sorts NULL as the greatest value; SQLite as the least.
    if (o.descending) {
        out += o.nulls == NullsOrder::Last ? " DESC NULLS LAST" : " DESC NULLS FIRST";
    } else {
        out += o.nulls == NullsOrder::First ? " NULLS FIRST" : " NULLS LAST";
    }
}

bool Emitter::is_aggregate_block(const Core& c) const {
    // A block counts as grouped if it has GROUP BY or HAVING, or if any select-list item contains
    // an aggregate.
    if (!c.group_by.empty() || c.having)
        return true;
    for (const auto& item : c.items)
        if (item.expr && has_aggregate(*item.expr))
            return true;
    return false;
}

Shape Emitter::core(Core& c, const Scope* parent, std::vector<OrderItem>* order, std::string& out,
                    bool member) {
    // A parenthesised query block is emitted as a sub-select. Its shape is the inner query's, and
    // order is not applied at this level.
    if (c.nested) {
        out += "SELECT * FROM (";
        Shape s = select(*c.nested, parent, out);
        out += ")";
        return s;
    }
    // These rewrites change c before anything is written. The check below and the rest of this
    // method read the FROM list and c.limit as the rewrites leave them.
    rewrite_outer_joins(c, binder_.catalog(), sql_);
    extract_rownum_limit(c, sql_);
    if (c.limit && is_aggregate_block(c))
        fail(c.begin, "unsupported ROWNUM limit in a grouped or DISTINCT query");

    // The parent link lets names that this block does not resolve be looked up in the enclosing
    // block's scope.
    Scope scope;
    scope.parent = parent;
    scope.core = &c;
    std::string from;
    // FROM is rendered into its own string first, because table_ref fills scope.sources, which the
    // select list needs for names and stars.
    for (std::size_t i = 0; i < c.from.size(); ++i) {
        if (i > 0)
            from += ", ";
        table_ref(*c.from[i], scope, parent, from);
    }

    // ROWNUM in the select list: number the rows in the order of the
    // ordered sub-query they come from.
    std::string rownum_sql;
    std::optional<std::size_t> rownum_position;
    // rownum_position is the 1-based position of the first item that is a bare ROWNUM. The window
    // text is built once and shared by every item that contains ROWNUM.
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        if (c.items[i].expr && contains_rownum(*c.items[i].expr)) {
            if (!rownum_position && c.items[i].expr->kind == ExprKind::Rownum)
                rownum_position = i + 1;
            if (rownum_sql.empty()) {
                if (c.distinct || is_aggregate_block(c))
                    fail(c.items[i].expr->begin,
                         "unsupported ROWNUM in the select list of a grouped or DISTINCT query");
                // For a block reading an ordered sub-query aliased v and sorted by A, this gives
                // roughly row_number() OVER (ORDER BY v.A NULLS LAST). With no usable order it
                // gives row_number() OVER ().
                rownum_sql = "row_number() OVER (" + rownum_order(c, scope) + ")";
            }
        }
    }

    std::string body = "SELECT ";
    if (c.distinct)
        body += "DISTINCT ";
    Shape shape;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        if (i > 0)
            body += ", ";
        SelectItem& item = c.items[i];
        if (item.expr->kind == ExprKind::Star) {
            // The binder appends the columns the star stands for to shape. Only the star itself is
            // written to the SQL.
            star(*item.expr, scope, shape, body);
            continue;
        }
        // The item's Oracle-style name is written back into the item and used as the explicit
        // output alias.
        item.name = binder_.oracle_name(item);
        // scope.rownum is set only while a select-list value is emitted and is cleared straight
        // after, so WHERE, GROUP BY and HAVING never see it.
        scope.rownum = rownum_sql.empty() ? nullptr : &rownum_sql;
        Type t = expr(*item.expr, scope, body);
        scope.rownum = nullptr;
        body += " AS ";
        append_quoted(body, item.name);
        shape.names.push_back(item.name);
        shape.types.push_back(t);
    }
    // Marks where the select list ends, so hidden sort keys can be inserted there, before FROM.
    const std::size_t list_end = body.size();
    if (!from.empty()) {
        body += " FROM ";
        body += from;
    }
    if (c.where) {
        body += " WHERE ";
        condition(*c.where, scope, body);
    }
    if (!c.group_by.empty()) {
        body += " GROUP BY ";
        for (std::size_t i = 0; i < c.group_by.size(); ++i) {
            if (i > 0)
                body += ", ";
            expr(*c.group_by[i], scope, body);
        }
    }
    if (c.having) {
        body += " HAVING ";
        condition(*c.having, scope, body);
    }

    // Only a single block ever receives a non-null order.
    const bool ordered = order && !order->empty();
    // Example: SELECT a FROM t WHERE ROWNUM <= 3 ORDER BY b. This becomes roughly SELECT A FROM
    // (SELECT a AS A, b AS DERO_KEY1 FROM t LIMIT 3 OFFSET 0) ORDER BY DERO_KEY1 NULLS LAST, so
    // the limit is taken before the sort.
    if (ordered && c.limit) {
        // Oracle takes the first n rows, then sorts them. A sort key the
        // select list lacks rides along as an extra column of the limited
        // rows, left out of the result.
        std::vector<std::string> keys;
        std::string hidden;
        for (const OrderItem& o : *order) {
            const Expr& e = *o.expr;
            if (e.kind == ExprKind::Number) {
                keys.push_back(e.text);
                append_sort_collation(type_at(shape.names, shape.types, e.text, true), keys.back());
            } else if (auto name = binder_.output_column_of(c, shape, e)) {
                keys.push_back(quoted(*name));
                append_sort_collation(type_at(shape.names, shape.types, *name, false), keys.back());
            } else {
                // Hidden keys are numbered by their place among all keys. The third ORDER BY term,
                // if hidden, becomes DERO_KEY3.
                const std::string key = "DERO_KEY" + std::to_string(keys.size() + 1);
                hidden += ", ";
                const Type t = order_key(e, c, shape, scope, hidden);
                hidden += " AS " + quoted(key);
                keys.push_back(quoted(key));
                append_sort_collation(t, keys.back());
            }
        }
        // With no hidden keys, * already yields exactly the select list.
        std::string columns = "*";
        if (!hidden.empty()) {
            // Leaving the hidden columns out requires listing the output names, which is
            // impossible when they are unknown.
            if (!shape.known)
                fail(c.begin,
                     "unsupported ROWNUM limit with ORDER BY on an expression outside "
                     "the select list of a query whose columns are unknown");
            columns.clear();
            for (std::size_t i = 0; i < shape.names.size(); ++i) {
                // A name that occurs twice cannot be selected unambiguously from the sub-select.
                if (std::count(shape.names.begin(), shape.names.end(), shape.names[i]) != 1)
                    fail(c.begin,
                         "unsupported ROWNUM limit with ORDER BY on an expression "
                         "outside the select list of a query with duplicate column " +
                             shape.names[i]);
                if (i > 0)
                    columns += ", ";
                append_quoted(columns, shape.names[i]);
            }
            body.insert(list_end, hidden);
        }
        out += "SELECT " + columns + " FROM (";
        out += body;
        // The outer ORDER BY uses the keys built above, each already carrying its collation.
        out += " LIMIT " + std::to_string(*c.limit) + " OFFSET 0) ORDER BY ";
        for (std::size_t i = 0; i < order->size(); ++i) {
            if (i > 0)
                out += ", ";
            out += keys[i];
            order_suffix((*order)[i], out);
        }
        return shape;
    }
    if (ordered) {
        body += " ORDER BY ";
        for (std::size_t i = 0; i < order->size(); ++i) {
            if (i > 0)
                body += ", ";
            OrderItem& o = (*order)[i];
            // The key is written straight into body, and the type it returns chooses the
            // collation.
            append_sort_collation(order_key(*o.expr, c, shape, scope, body), body);
            order_suffix(o, body);
        }
    } else if (rownum_position) {
        body += " ORDER BY " + std::to_string(*rownum_position);
    }
    // OFFSET keeps SQLite from merging the limited block into an enclosing
    // query, which could move the enclosing ORDER BY ahead of the limit.
    if (c.limit)
        body += " LIMIT " + std::to_string(*c.limit) + " OFFSET 0";
    // SQLite accepts ORDER BY and LIMIT only after a whole compound, so a member that needs either
    // is wrapped as a sub-select.
    const bool wrap = member && (c.limit || (!ordered && rownum_position));
    if (wrap)
        out += "SELECT * FROM (";
    out += body;
    if (wrap)
        out += ")";
    return shape;
}

// An ORDER BY term of a single block: a select-list alias, a position,
// or an expression over the block's tables. Returns the key's type.
Type Emitter::order_key(const Expr& e, const Core& c, const Shape& shape, Scope& scope,
                        std::string& out) {
    // A position is written as given, and its type is read from the shape by position.
    if (e.kind == ExprKind::Number) {
        out += e.text;
        return type_at(shape.names, shape.types, e.text, true);
    }
    // Only an unqualified column without (+) that equals a select-list alias is written as that
    // alias.
    if (e.kind == ExprKind::Column && e.qualifier.empty() && !e.outer_marker) {
        for (const auto& item : c.items) {
            if (!item.alias.empty() && item.alias == e.text) {
                append_quoted(out, e.text);
                return type_at(shape.names, shape.types, e.text, false);
            }
        }
    }
    // order_aliases points at the block only while this expression is emitted, then is cleared
    // again.
    scope.order_aliases = &c;
    const Type t = expr(e, scope, out);
    scope.order_aliases = nullptr;
    return t;
}

// The window order for ROWNUM: the order of the single ordered sub-query
// the block reads, restated over that sub-query's columns. Without one
// (or when a term is not among its columns) rows are numbered in the
// order they are visited.
std::string Emitter::rownum_order(const Core& c, const Scope& scope) {
    // Numbering follows an order only when the block reads exactly one FROM item and that item is
    // a sub-query.
    if (c.from.size() != 1 || c.from[0]->kind != TableRef::Kind::Derived)
        return "";
    const TableRef& ref = *c.from[0];
    const Select& inner = *ref.query;
    if (inner.order_by.empty())
        return "";
    const Source* src = ref.alias.empty() ? nullptr : binder_.find_source(scope, ref.alias);
    // Without an alias or known columns, the sub-query's columns cannot be named from outside.
    if (ref.alias.empty() || !src || !src->shape.known)
        return "";
    std::string out = "ORDER BY ";
    for (std::size_t i = 0; i < inner.order_by.size(); ++i) {
        const OrderItem& o = inner.order_by[i];
        const Expr& e = *o.expr;
        std::optional<std::string> name;
        if (e.kind == ExprKind::Number) {
            std::size_t k = 0;
            // The whole text must parse as a position from 1 to the column count. Over (A, B, C),
            // "2" gives B, while "0" or "4" gives up.
            auto [p, ec] = std::from_chars(e.text.data(), e.text.data() + e.text.size(), k);
            if (ec == std::errc() && p == e.text.data() + e.text.size() && k >= 1 &&
                k <= src->shape.names.size())
                name = src->shape.names[k - 1];
        } else if (inner.cores.size() == 1 && !inner.cores[0].nested) {
            name = binder_.output_column_of(inner.cores[0], src->shape, e);
        } else if (e.kind == ExprKind::Column) {
            name = e.text;
        }
        // One unresolved term gives up the whole order, so rows are numbered in visit order.
        if (!name)
            return "";
        // A name the sub-query yields twice cannot be referred to.
        if (std::count(src->shape.names.begin(), src->shape.names.end(), *name) != 1)
            return "";
        if (i > 0)
            out += ", ";
        // Each term is qualified by the sub-query's alias, with the collation of that column's
        // type.
        append_quoted(out, ref.alias);
        out += '.';
        append_quoted(out, *name);
        append_sort_collation(type_at(src->shape.names, src->shape.types, *name, false), out);
        order_suffix(o, out);
    }
    return out;
}

void Emitter::star(const Expr& e, const Scope& scope, Shape& shape, std::string& out) {
    binder_.expand_star(e, scope, shape);
    if (e.qualifier.empty()) {
        out += "*";
    } else {
        // Only the last part of the qualifier is written. S.T.* is emitted as T.*.
        append_quoted(out, e.qualifier.back());
        out += ".*";
    }
}

void Emitter::table_ref(TableRef& ref, Scope& scope, const Scope* parent, std::string& out) {
    switch (ref.kind) {
        case TableRef::Kind::Table: {
            // The source is keyed by the last name part. Any schema prefix is dropped from the
            // SQL.
            const std::string& table = ref.name.back();
            Source src;
            src.alias = ref.alias.empty() ? table : ref.alias;
            src.table = table;
            const bool dual = table == "DUAL" && (ref.name.size() == 1 || ref.name[0] == "SYS");
            // A WITH name is matched only when unqualified, and it is checked before DUAL and
            // catalog tables.
            const Shape* named = ref.name.size() == 1 ? binder_.named_query(table) : nullptr;
            if (named) {
                append_quoted(out, table);
                if (!ref.alias.empty()) {
                    out += " AS ";
                    append_quoted(out, ref.alias);
                }
                src.table.clear();
                src.shape = *named;
            } else if (dual && !binder_.catalog().columns(table)) {
                out += "(SELECT 'X' AS `DUMMY`) AS ";
                append_quoted(out, src.alias);
                src.shape.names = {"DUMMY"};
                src.shape.types = {Type::Text};
            } else {
                append_quoted(out, table);
                if (!ref.alias.empty()) {
                    out += " AS ";
                    append_quoted(out, ref.alias);
                }
                src.shape = binder_.table_shape(table);
            }
            scope.sources.push_back(std::move(src));
            return;
        }
        case TableRef::Kind::Derived: {
            Source src;
            src.alias = ref.alias;
            out += "(";
            // The sub-query is bound against the enclosing scope, not this block's, so it cannot
            // refer to sibling FROM items.
            src.shape = select(*ref.query, parent, out);
            out += ")";
            if (!ref.alias.empty()) {
                out += " AS ";
                append_quoted(out, ref.alias);
            }
            scope.sources.push_back(std::move(src));
            return;
        }
        case TableRef::Kind::Join: {
            // Left then right, so sources are pushed in FROM order.
            table_ref(*ref.left, scope, parent, out);
            if (ref.join_type == ",") {
                out += ", ";
            } else {
                out += " " + ref.join_type + " JOIN ";
            }
            table_ref(*ref.right, scope, parent, out);
            if (ref.on) {
                // (+) markers are refused inside ON. The outer-join rewrite at the start of core
                // runs before this.
                if (contains_outer_marker(*ref.on))
                    fail(ref.on->begin, "unsupported (+) inside an ANSI JOIN condition");
                out += " ON ";
                condition(*ref.on, scope, out);
            } else if (!ref.using_columns.empty()) {
                out += " USING (";
                for (std::size_t i = 0; i < ref.using_columns.size(); ++i) {
                    if (i > 0)
                        out += ", ";
                    append_quoted(out, ref.using_columns[i]);
                }
                out += ")";
            }
            return;
        }
    }
}

}  // namespace dero::db::sqlite
