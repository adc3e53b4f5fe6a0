/*
 * Resolves what the names in one SQL text stand for: column references against chains of Scope,
 * select-list items to the names Oracle gives them, ORDER BY terms to output columns, and declared
 * column types to value types. Scopes link through parent, so column and alias lookups walk from a
 * block outward, while star expansion and select-list aliases look only at the scope given. Named
 * queries form a stack: add_named_query pushes, named_query searches newest first, and
 * drop_named_queries trims back to a count taken earlier with named_query_count. Expression text
 * is sliced from sql_ by each Expr's begin and end, so sql_ must be the text the tree was parsed
 * from.
 */
#include "db/sqlite/binder.hpp"

#include <algorithm>
#include <charconv>

#include "db/error.hpp"
#include "db/sqlite/rewrite.hpp"

namespace dero::db::sqlite {

using namespace ast;

// Forwards to fail_at with the whole SQL so the message can point at offset at; declared noreturn,
// so callers rely on it never returning.
void Binder::fail(std::size_t at, const std::string& what) const {
    fail_at(sql_, at, what);
}

std::string Binder::oracle_name(const SelectItem& item) const {
    if (!item.alias.empty())
        return item.alias;
    const Expr& e = *item.expr;
    // A column carrying the (+) marker falls through and is named by its text like any other
    // expression.
    if (e.kind == ExprKind::Column && !e.outer_marker)
        return e.text;
    if (e.kind == ExprKind::Rownum)
        return "ROWNUM";
    // Oracle names an expression by its text, upper case, without blanks.
    std::string out;
    // Only ASCII a-z are shifted, and the loop is bounded by sql_.size() as well as end; example:
    // the span nvl(a, 0) yields NVL(A,0).
    for (std::size_t i = e.begin; i < e.end && i < sql_.size(); ++i) {
        const char c = sql_[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    return out;
}

const Source* Binder::find_source(const Scope& scope, const std::string& alias,
                                  const Scope** where) const {
    // Innermost scope first, so an alias in a sub-query hides the same alias of an enclosing
    // block; where reports the scope that held it.
    for (const Scope* s = &scope; s; s = s->parent) {
        for (const auto& src : s->sources) {
            if (src.alias == alias) {
                if (where)
                    *where = s;
                return &src;
            }
        }
    }
    return nullptr;
}

std::optional<std::string> Binder::output_column_of(const Core& c, const Shape& shape,
                                                    const Expr& e) const {
    // Anything other than an unflagged column matches an item only when both normalized texts are
    // equal, e.g. ORDER BY nvl(a,0) matches the item NVL(a, 0) because both become NVL(A,0).
    if (e.kind != ExprKind::Column || e.outer_marker) {
        // An expression written exactly as a select-list item.
        const std::string text = normalized(e);
        for (const auto& item : c.items)
            if (item.expr->kind != ExprKind::Star && normalized(*item.expr) == text)
                return item.name.empty() ? oracle_name(item) : item.name;
        return std::nullopt;
    }
    // Items are tried in select-list order and the first match wins; an item's name is its own
    // name when set, else oracle_name.
    for (const auto& item : c.items) {
        const Expr& x = *item.expr;
        const std::string name = item.name.empty() ? oracle_name(item) : item.name;
        // An unqualified reference matches any non-star item's output name, aliases included; a
        // qualified one matches only a column item with the same text and the same last qualifier
        // part.
        if (e.qualifier.empty()) {
            if (x.kind != ExprKind::Star && name == e.text)
                return name;
        } else if (x.kind == ExprKind::Column && x.text == e.text && !x.qualifier.empty() &&
                   x.qualifier.back() == e.qualifier.back()) {
            return name;
        }
        // A * or a matching alias.* covers the reference when the expanded shape lists the name,
        // or when that shape is unknown and so cannot rule it out; the reference's own text is
        // then the output name.
        if (x.kind == ExprKind::Star &&
            (x.qualifier.empty() ||
             (!e.qualifier.empty() && x.qualifier.back() == e.qualifier.back()))) {
            if (!shape.known ||
                std::find(shape.names.begin(), shape.names.end(), e.text) != shape.names.end())
                return e.text;
        }
    }
    return std::nullopt;
}

// Each quote toggles in_string, so blanks and lower-case letters inside a literal are kept: x + 'a
// b' becomes X+'a b'.
std::string Binder::normalized(const Expr& e) const {
    std::string out;
    bool in_string = false;
    for (std::size_t i = e.begin; i < e.end && i < sql_.size(); ++i) {
        const char ch = sql_[i];
        if (ch == '\'')
            in_string = !in_string;
        if (!in_string && (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'))
            continue;
        out += (!in_string && ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
    }
    return out;
}

// A table the catalogue has no columns for gives known = false with empty lists, which makes
// bind_column leave such columns untyped instead of rejecting them.
Shape Binder::table_shape(const std::string& table) const {
    Shape shape;
    auto cols = catalog_.columns(table);
    if (!cols) {
        shape.known = false;
        return shape;
    }
    for (const auto& col : *cols) {
        shape.names.push_back(col.name);
        shape.types.push_back(col.type);
    }
    return shape;
}

const Shape* Binder::named_query(const std::string& name) const {
    // Searched from the back, so of two queries with one name the later added shadows the earlier.
    for (auto it = named_queries_.rbegin(); it != named_queries_.rend(); ++it)
        if (it->first == name)
            return &it->second;
    return nullptr;
}

// Pushes onto the end, where named_query looks first; drop_named_queries(n) removes everything
// added after the count was n.
void Binder::add_named_query(std::string name, Shape shape) {
    named_queries_.emplace_back(std::move(name), std::move(shape));
}

ColumnBinding Binder::bind_column(const Expr& e, const Scope& scope) const {
    using Kind = ColumnBinding::Kind;
    // A column reaching this path with the (+) marker is always an error.
    if (e.outer_marker)
        fail(e.begin, "unsupported (+) outside a WHERE condition of a join");
    // Only an unquoted, unqualified SYSDATE is the function; a quoted or qualified one is looked
    // up as a column.
    if (e.qualifier.empty() && !e.quoted && e.text == "SYSDATE")
        return {Kind::Sysdate, Type::DateTime, ""};
    if (!e.qualifier.empty()) {
        // Only the last qualifier part is matched against source aliases.
        const std::string& q = e.qualifier.back();
        const Source* src = find_source(scope, q);
        if (!src) {
            // A qualifier naming no source may be a sequence: SEQ.NEXTVAL binds as NextValue with
            // SEQ as qualifier if the catalogue has that sequence; otherwise ORA-02289 is thrown
            // with code 2289.
            if (!e.quoted && (e.text == "NEXTVAL" || e.text == "CURRVAL")) {
                if (!catalog_.is_sequence(q))  // as Oracle answers it
                    throw DatabaseError("ORA-02289: sequence does not exist: " + q, 2289);
                return {e.text == "NEXTVAL" ? Kind::NextValue : Kind::CurrentValue, Type::Integer,
                        q};
            }
            fail(e.begin, "unknown table or alias " + q + " in " + q + "." + e.text);
        }
        // With known columns the name must be among them and takes the type at the same index;
        // with unknown columns any name passes with type Null.
        if (src->shape.known) {
            for (std::size_t i = 0; i < src->shape.names.size(); ++i)
                if (src->shape.names[i] == e.text)
                    return {Kind::Column, src->shape.types[i], q};
            fail(e.begin, "unknown column " + q + "." + e.text);
        }
        return {Kind::Column, Type::Null, q};
    }
    // Unqualified: the innermost scope with a source of that column; a scope
    // with a source of unknown columns may hold it, so the type stays open.
    for (const Scope* s = &scope; s; s = s->parent) {
        // Within one scope a known source holding the name wins even when an unknown source comes
        // before it; only when none does is an unknown source assumed to hold it, which stops the
        // search before any enclosing scope.
        bool unknown = false;
        for (const auto& src : s->sources) {
            if (!src.shape.known) {
                unknown = true;
                continue;
            }
            for (std::size_t i = 0; i < src.shape.names.size(); ++i)
                if (src.shape.names[i] == e.text)
                    return {Kind::Column, src.shape.types[i], ""};
        }
        if (unknown)
            return {Kind::Column, Type::Null, ""};
    }
    // ORDER BY may use a select-list alias inside an expression.
    if (scope.order_aliases)
        for (const auto& item : scope.order_aliases->items)
            if (!item.alias.empty() && item.alias == e.text)
                return {Kind::Column, Type::Null, ""};
    // Reached when no scope has the name and no select-list alias of this scope's order_aliases
    // matches; parents' order_aliases are never consulted.
    fail(e.begin, "unknown column " + e.text);
}

// Appends in FROM order; an unknown source marks the whole shape unknown while still appending
// whatever names and types it has.
void Binder::expand_star(const Expr& e, const Scope& scope, Shape& shape) const {
    auto add = [&](const Source& src) {
        if (!src.shape.known)
            shape.known = false;
        shape.names.insert(shape.names.end(), src.shape.names.begin(), src.shape.names.end());
        shape.types.insert(shape.types.end(), src.shape.types.begin(), src.shape.types.end());
    };
    if (e.qualifier.empty()) {
        for (const auto& src : scope.sources)
            add(src);
        return;
    }
    // alias.* looks only in the block's own sources, never in enclosing ones; with duplicate
    // aliases the last one is taken.
    const std::string& alias = e.qualifier.back();
    const Source* found = nullptr;
    for (const auto& s : scope.sources)
        if (s.alias == alias)
            found = &s;
    if (!found)
        fail(e.begin, "unknown table " + alias + " in " + alias + ".*");
    add(*found);
}

Type type_at(const std::vector<std::string>& names, const std::vector<Type>& types,
             std::string_view term, bool position) {
    // Position terms are 1-based decimal numbers filling the whole term: with three types, 2 gives
    // types[1], while 0, 4 or 2x give Null.
    if (position) {
        std::size_t k = 0;
        auto [p, ec] = std::from_chars(term.data(), term.data() + term.size(), k);
        if (ec == std::errc() && p == term.data() + term.size() && k >= 1 && k <= types.size())
            return types[k - 1];
        return Type::Null;
    }
    // Name terms take the type of the first equal name.
    for (std::size_t i = 0; i < names.size() && i < types.size(); ++i)
        if (names[i] == term)
            return types[i];
    return Type::Null;
}

Type type_of_declared(std::string_view declared) {
    // Checks are prefix matches in this order, so LONG RAW is Binary before LONG is taken as Text,
    // and TIMESTAMP(6) is DateTime; anything unmatched gives Null.
    auto starts = [&](std::string_view p) { return declared.substr(0, p.size()) == p; };
    if (starts("DATE") || starts("TIMESTAMP"))
        return Type::DateTime;
    if (starts("BLOB") || starts("RAW") || starts("LONG RAW") || starts("BFILE"))
        return Type::Binary;
    if (starts("CHAR") || starts("VARCHAR") || starts("NCHAR") || starts("NVARCHAR") ||
        starts("CLOB") || starts("NCLOB") || starts("LONG"))
        return Type::Text;
    if (starts("INTEGER") || starts("INT") || starts("SMALLINT"))
        return Type::Integer;
    if (starts("NUMBER")) {
        // NUMBER(p) and NUMBER(p,0) hold whole numbers.
        const auto open = declared.find('(');
        if (open == std::string_view::npos)
            return Type::Number;
        const auto comma = declared.find(',', open);
        if (comma == std::string_view::npos) {
            return declared.find('*', open) == std::string_view::npos ? Type::Integer
                                                                      : Type::Number;
        }
        std::string_view scale = declared.substr(comma + 1);
        while (!scale.empty() && scale.front() == ' ')
            scale.remove_prefix(1);
        return scale.substr(0, 2) == "0)" ? Type::Integer : Type::Number;
    }
    if (starts("FLOAT") || starts("DECIMAL") || starts("NUMERIC") || starts("REAL") ||
        starts("DOUBLE") || starts("BINARY_"))
        return Type::Number;
    return Type::Null;
}

}  // namespace dero::db::sqlite
