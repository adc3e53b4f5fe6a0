#include "db/sqlite/printer.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "db/error.hpp"
#include "db/sqlite/collation.hpp"
#include "db/sqlite/rewrite.hpp"

namespace dero::db::sqlite {

namespace {

using namespace ast;

bool numeric(Type t) {
    return t == Type::Integer || t == Type::Number;
}

// Texts sort in the session's linguistic order; numbers and dates are not
// affected by a collation, so a key of unknown type takes it too.
void append_sort_collation(Type t, std::string& out) {
    if (t == Type::Text || t == Type::Null) {
        out += " COLLATE ";
        out += kLinguisticCollation;
    }
}

// The type of a result column named or numbered by an ORDER BY term.
Type type_at(const std::vector<std::string>& names, const std::vector<Type>& types,
             std::string_view term, bool position) {
    if (position) {
        std::size_t k = 0;
        auto [p, ec] = std::from_chars(term.data(), term.data() + term.size(), k);
        if (ec == std::errc() && p == term.data() + term.size() && k >= 1 && k <= types.size())
            return types[k - 1];
        return Type::Null;
    }
    for (std::size_t i = 0; i < names.size() && i < types.size(); ++i)
        if (names[i] == term)
            return types[i];
    return Type::Null;
}

// Identifiers go in backquotes: SQLite reads a double-quoted name that
// matches no column as a string literal, which would hide a wrong name.
void append_quoted(std::string& out, std::string_view name) {
    out += '`';
    for (char c : name) {
        if (c == '`')
            out += '`';
        out += c;
    }
    out += '`';
}

std::string quoted(std::string_view name) {
    std::string out;
    append_quoted(out, name);
    return out;
}

void append_string(std::string& out, std::string_view text) {
    out += '\'';
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
}

// Oracle's masks for numbers use only these characters; anything else
// (letters of day, month, year, hour...) makes it a date mask.
bool is_number_mask(std::string_view mask) {
    bool digit = false;
    for (char c : mask) {
        const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        if (u == '9' || u == '0' || u == 'X') {
            digit = true;
        } else if (std::string_view("FM,.GD$LSIPRVBEC ").find(u) == std::string_view::npos) {
            return false;
        }
    }
    return digit;
}

enum class Ret { Text, Number, Integer, Date, Arg0, FirstKnown, Sum };

struct Builtin {
    const char* sqlite;
    int min_args;
    int max_args;  // -1: any
    Ret ret;
    bool aggregate = false;
    bool window_only = false;
};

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

struct Shape {
    std::vector<std::string> names;
    std::vector<Type> types;
    bool known = true;  // false when a * could not be expanded
};

struct Source {
    std::string alias;  // how columns qualify it
    std::string table;  // catalogue name, empty for derived tables
    Shape shape;
};

struct Scope {
    const Scope* parent = nullptr;
    std::vector<Source> sources;
    const std::string* rownum = nullptr;  // what ROWNUM prints as in this block's select list
    const Core* core = nullptr;
    // While printing ORDER BY: the block whose select-list aliases it may use.
    const Core* order_aliases = nullptr;
};

constexpr int kMaxDepth = 400;

class Printer {
  public:
    Printer(std::string_view sql, const Catalog& catalog) : sql_(sql), catalog_(catalog) {}

    Translation statement(Statement& st) {
        Translation t;
        switch (st.type) {
            case StatementType::Select: {
                t.kind = StatementKind::Select;
                Shape shape = select(*st.query, nullptr, t.sql);
                if (shape.known) {
                    t.column_names = std::move(shape.names);
                    t.column_types = std::move(shape.types);
                }
                break;
            }
            case StatementType::Insert:
                t.kind = StatementKind::Insert;
                insert(st, t.sql);
                break;
            case StatementType::Update:
                t.kind = StatementKind::Update;
                update(st, t.sql);
                break;
            case StatementType::Delete:
                t.kind = StatementKind::Delete;
                remove(st, t.sql);
                break;
            case StatementType::CreateTable:
                t.kind = StatementKind::CreateTable;
                create_table(st, t);
                break;
            case StatementType::CreateView:
                t.kind = StatementKind::CreateView;
                create_view(st, t);
                break;
            case StatementType::CreateSequence:
                t.kind = StatementKind::CreateSequence;
                t.object_name = st.target.back();
                t.sequence_start = st.start_with;
                t.sequence_increment = st.increment_by;
                break;
            case StatementType::CreateIndex:
                t.kind = StatementKind::CreateIndex;
                create_index(st, t);
                break;
        }
        t.placeholders = std::move(placeholders_);
        return t;
    }

  private:
    [[noreturn]] void fail(std::size_t at, const std::string& what) const {
        fail_at(sql_, at, what);
    }

    struct DepthGuard {
        Printer& p;
        DepthGuard(Printer& printer, std::size_t at) : p(printer) {
            if (++p.depth_ > kMaxDepth)
                p.fail(at, "statement nested too deeply");
        }
        ~DepthGuard() { --p.depth_; }
    };

    // ---- names ----------------------------------------------------------
    std::string oracle_name(const SelectItem& item) const {
        if (!item.alias.empty())
            return item.alias;
        const Expr& e = *item.expr;
        if (e.kind == ExprKind::Column && !e.outer_marker)
            return e.text;
        if (e.kind == ExprKind::Rownum)
            return "ROWNUM";
        // Oracle names an expression by its text, upper case, without blanks.
        std::string out;
        for (std::size_t i = e.begin; i < e.end && i < sql_.size(); ++i) {
            const char c = sql_[i];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                continue;
            out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        }
        return out;
    }

    std::string placeholder(const std::string& bind) {
        auto it = std::find(placeholders_.begin(), placeholders_.end(), bind);
        std::size_t index = static_cast<std::size_t>(it - placeholders_.begin());
        if (it == placeholders_.end())
            placeholders_.push_back(bind);
        return "?" + std::to_string(index + 1);
    }

    const Source* find_source(const Scope& scope, const std::string& alias,
                              const Scope** where = nullptr) const {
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

    // ---- queries --------------------------------------------------------
    Shape select(Select& s, const Scope* parent, std::string& out) {
        DepthGuard guard(*this, s.begin);
        if (s.cores.size() == 1)
            return core(s.cores[0], parent, &s.order_by, out, false);
        Shape shape;
        for (std::size_t i = 0; i < s.cores.size(); ++i) {
            if (i > 0) {
                const std::string& op = s.set_operators[i - 1];
                out += op == "MINUS" ? " EXCEPT " : " " + op + " ";
            }
            Shape member = core(s.cores[i], parent, nullptr, out, true);
            if (i == 0) {
                shape = std::move(member);
            } else {
                if (shape.known && member.known && member.names.size() != shape.names.size())
                    fail(s.cores[i].begin, "query block has incorrect number of result columns");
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
                if (e.kind == ExprKind::Number) {
                    out += e.text;
                } else if (e.kind == ExprKind::Column && !e.outer_marker) {
                    append_quoted(out, e.text);
                } else {
                    fail(e.begin,
                         "ORDER BY of a compound query must name a column or its position");
                }
                append_sort_collation(
                    type_at(shape.names, shape.types, e.text, e.kind == ExprKind::Number), out);
                order_suffix(o, out);
            }
        }
        return shape;
    }

    static void order_suffix(const OrderItem& o, std::string& out) {
        // Oracle sorts NULL as the greatest value; SQLite as the least.
        if (o.descending) {
            out += o.nulls == NullsOrder::Last ? " DESC NULLS LAST" : " DESC NULLS FIRST";
        } else {
            out += o.nulls == NullsOrder::First ? " NULLS FIRST" : " NULLS LAST";
        }
    }

    bool is_aggregate_block(const Core& c) const {
        if (!c.group_by.empty() || c.having)
            return true;
        for (const auto& item : c.items)
            if (item.expr && has_aggregate(*item.expr))
                return true;
        return false;
    }

    static bool has_aggregate(const Expr& e) {
        if (e.kind == ExprKind::Function && !e.over && e.qualifier.size() <= 1) {
            auto it = builtins().find(e.text);
            if (it != builtins().end() && it->second.aggregate)
                return true;
        }
        for (const auto& a : e.args)
            if (a && has_aggregate(*a))
                return true;
        return false;
    }

    Shape core(Core& c, const Scope* parent, std::vector<OrderItem>* order, std::string& out,
               bool member) {
        if (c.nested) {
            out += "SELECT * FROM (";
            Shape s = select(*c.nested, parent, out);
            out += ")";
            return s;
        }
        rewrite_outer_joins(c, catalog_, sql_);
        extract_rownum_limit(c, sql_);
        if (c.limit && is_aggregate_block(c))
            fail(c.begin, "unsupported ROWNUM limit in a grouped or DISTINCT query");

        Scope scope;
        scope.parent = parent;
        scope.core = &c;
        std::string from;
        for (std::size_t i = 0; i < c.from.size(); ++i) {
            if (i > 0)
                from += ", ";
            table_ref(*c.from[i], scope, parent, from);
        }

        // ROWNUM in the select list: number the rows in the order of the
        // ordered sub-query they come from.
        std::string rownum_sql;
        std::optional<std::size_t> rownum_position;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            if (c.items[i].expr && contains_rownum(*c.items[i].expr)) {
                if (!rownum_position && c.items[i].expr->kind == ExprKind::Rownum)
                    rownum_position = i + 1;
                if (rownum_sql.empty()) {
                    if (c.distinct || is_aggregate_block(c))
                        fail(
                            c.items[i].expr->begin,
                            "unsupported ROWNUM in the select list of a grouped or DISTINCT query");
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
                star(*item.expr, scope, shape, body);
                continue;
            }
            item.name = oracle_name(item);
            scope.rownum = rownum_sql.empty() ? nullptr : &rownum_sql;
            Type t = expr(*item.expr, scope, body);
            scope.rownum = nullptr;
            body += " AS ";
            append_quoted(body, item.name);
            shape.names.push_back(item.name);
            shape.types.push_back(t);
        }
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

        const bool ordered = order && !order->empty();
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
                    append_sort_collation(type_at(shape.names, shape.types, e.text, true),
                                          keys.back());
                } else if (auto name = output_column_of(c, shape, e)) {
                    keys.push_back(quoted(*name));
                    append_sort_collation(type_at(shape.names, shape.types, *name, false),
                                          keys.back());
                } else {
                    const std::string key = "DERO_KEY" + std::to_string(keys.size() + 1);
                    hidden += ", ";
                    const Type t = order_key(e, c, shape, scope, hidden);
                    hidden += " AS " + quoted(key);
                    keys.push_back(quoted(key));
                    append_sort_collation(t, keys.back());
                }
            }
            std::string columns = "*";
            if (!hidden.empty()) {
                if (!shape.known)
                    fail(c.begin,
                         "unsupported ROWNUM limit with ORDER BY on an expression outside "
                         "the select list of a query whose columns are unknown");
                columns.clear();
                for (std::size_t i = 0; i < shape.names.size(); ++i) {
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
    Type order_key(const Expr& e, const Core& c, const Shape& shape, Scope& scope,
                   std::string& out) {
        if (e.kind == ExprKind::Number) {
            out += e.text;
            return type_at(shape.names, shape.types, e.text, true);
        }
        if (e.kind == ExprKind::Column && e.qualifier.empty() && !e.outer_marker) {
            for (const auto& item : c.items) {
                if (!item.alias.empty() && item.alias == e.text) {
                    append_quoted(out, e.text);
                    return type_at(shape.names, shape.types, e.text, false);
                }
            }
        }
        scope.order_aliases = &c;
        const Type t = expr(e, scope, out);
        scope.order_aliases = nullptr;
        return t;
    }

    // The output column of block c that the expression denotes, if any.
    std::optional<std::string> output_column_of(const Core& c, const Shape& shape,
                                                const Expr& e) const {
        if (e.kind != ExprKind::Column || e.outer_marker) {
            // An expression written exactly as a select-list item.
            const std::string text = normalized(e);
            for (const auto& item : c.items)
                if (item.expr->kind != ExprKind::Star && normalized(*item.expr) == text)
                    return item.name.empty() ? oracle_name(item) : item.name;
            return std::nullopt;
        }
        for (const auto& item : c.items) {
            const Expr& x = *item.expr;
            const std::string name = item.name.empty() ? oracle_name(item) : item.name;
            if (e.qualifier.empty()) {
                if (x.kind != ExprKind::Star && name == e.text)
                    return name;
            } else if (x.kind == ExprKind::Column && x.text == e.text && !x.qualifier.empty() &&
                       x.qualifier.back() == e.qualifier.back()) {
                return name;
            }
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

    std::string normalized(const Expr& e) const {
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

    // The window order for ROWNUM: the order of the single ordered sub-query
    // the block reads, restated over that sub-query's columns. Without one
    // (or when a term is not among its columns) rows are numbered in the
    // order they are visited.
    std::string rownum_order(const Core& c, const Scope& scope) {
        if (c.from.size() != 1 || c.from[0]->kind != TableRef::Kind::Derived)
            return "";
        const TableRef& ref = *c.from[0];
        const Select& inner = *ref.query;
        if (inner.order_by.empty())
            return "";
        const Source* src = ref.alias.empty() ? nullptr : find_source(scope, ref.alias);
        if (ref.alias.empty() || !src || !src->shape.known)
            return "";
        std::string out = "ORDER BY ";
        for (std::size_t i = 0; i < inner.order_by.size(); ++i) {
            const OrderItem& o = inner.order_by[i];
            const Expr& e = *o.expr;
            std::optional<std::string> name;
            if (e.kind == ExprKind::Number) {
                std::size_t k = 0;
                auto [p, ec] = std::from_chars(e.text.data(), e.text.data() + e.text.size(), k);
                if (ec == std::errc() && p == e.text.data() + e.text.size() && k >= 1 &&
                    k <= src->shape.names.size())
                    name = src->shape.names[k - 1];
            } else if (inner.cores.size() == 1 && !inner.cores[0].nested) {
                name = output_column_of(inner.cores[0], src->shape, e);
            } else if (e.kind == ExprKind::Column) {
                name = e.text;
            }
            if (!name)
                return "";
            // A name the sub-query yields twice cannot be referred to.
            if (std::count(src->shape.names.begin(), src->shape.names.end(), *name) != 1)
                return "";
            if (i > 0)
                out += ", ";
            append_quoted(out, ref.alias);
            out += '.';
            append_quoted(out, *name);
            append_sort_collation(type_at(src->shape.names, src->shape.types, *name, false), out);
            order_suffix(o, out);
        }
        return out;
    }

    void star(const Expr& e, const Scope& scope, Shape& shape, std::string& out) {
        if (e.qualifier.empty()) {
            out += "*";
            for (const auto& src : scope.sources) {
                if (!src.shape.known)
                    shape.known = false;
                shape.names.insert(shape.names.end(), src.shape.names.begin(),
                                   src.shape.names.end());
                shape.types.insert(shape.types.end(), src.shape.types.begin(),
                                   src.shape.types.end());
            }
            return;
        }
        const std::string& alias = e.qualifier.back();
        const Source* src = nullptr;
        for (const auto& s : scope.sources)
            if (s.alias == alias)
                src = &s;
        if (!src)
            fail(e.begin, "unknown table " + alias + " in " + alias + ".*");
        append_quoted(out, alias);
        out += ".*";
        if (!src->shape.known)
            shape.known = false;
        shape.names.insert(shape.names.end(), src->shape.names.begin(), src->shape.names.end());
        shape.types.insert(shape.types.end(), src->shape.types.begin(), src->shape.types.end());
    }

    Shape table_shape(const std::string& table) const {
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

    void table_ref(TableRef& ref, Scope& scope, const Scope* parent, std::string& out) {
        switch (ref.kind) {
            case TableRef::Kind::Table: {
                const std::string& table = ref.name.back();
                Source src;
                src.alias = ref.alias.empty() ? table : ref.alias;
                src.table = table;
                const bool dual = table == "DUAL" && (ref.name.size() == 1 || ref.name[0] == "SYS");
                if (dual && !catalog_.columns(table)) {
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
                    src.shape = table_shape(table);
                }
                scope.sources.push_back(std::move(src));
                return;
            }
            case TableRef::Kind::Derived: {
                Source src;
                src.alias = ref.alias;
                out += "(";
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
                table_ref(*ref.left, scope, parent, out);
                if (ref.join_type == ",") {
                    out += ", ";
                } else {
                    out += " " + ref.join_type + " JOIN ";
                }
                table_ref(*ref.right, scope, parent, out);
                if (ref.on) {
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

    // ---- expressions ----------------------------------------------------
    void condition(const Expr& e, const Scope& scope, std::string& out) { expr(e, scope, out); }

    // Prints a value and returns its inferred type.
    Type expr(const Expr& e, const Scope& scope, std::string& out) {
        DepthGuard guard(*this, e.begin);
        switch (e.kind) {
            case ExprKind::Null:
                out += "NULL";
                return Type::Null;
            case ExprKind::Number: {
                out += e.text;
                const bool whole = e.text.find_first_of(".eE") == std::string::npos;
                return whole ? Type::Integer : Type::Number;
            }
            case ExprKind::String:
                append_string(out, e.text);
                return Type::Text;
            case ExprKind::Date: {
                out += "ora_to_date(";
                append_string(out, e.text);
                out += ", 'YYYY-MM-DD')";
                return Type::DateTime;
            }
            case ExprKind::Bind:
                out += placeholder(e.text);
                return Type::Null;
            case ExprKind::Column:
                return column(e, scope, out);
            case ExprKind::Star:
                fail(e.begin, "unexpected *");
            case ExprKind::Rownum:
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
                std::string a2 = a;
                coerce_pair(a, ta, lo, tl);
                coerce_pair(a2, ta, hi, th);
                if (a != a2) {
                    out += e.negated ? "(NOT (" : "((";
                    out += a + " >= " + lo + " AND " + a2 + " <= " + hi + "))";
                    return Type::Integer;
                }
                out +=
                    "(" + a + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + lo + " AND " + hi + ")";
                return Type::Integer;
            }
            case ExprKind::Like: {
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
                return s.known && !s.types.empty() ? s.types[0] : Type::Null;
            }
        }
        fail(e.begin, "unsupported expression");
    }

    // A value that is used as text: dates take Oracle's default text form.
    void text_argument(const Expr& e, const Scope& scope, std::string& out) {
        std::string v;
        Type t = expr(e, scope, v);
        if (t == Type::DateTime) {
            out += "ora_to_char_date(" + v + ")";
        } else {
            out += v;
        }
    }

    // Oracle converts the text side of a comparison with a number or a
    // date to that type.
    // A bind's type is only known once bound: it converts like a text, which
    // leaves numbers and dates as they are.
    static bool is_placeholder(const std::string& v) {
        return v.size() > 1 && v[0] == '?' &&
               v.find_first_not_of("0123456789", 1) == std::string::npos;
    }

    static void coerce_to(Type target, Type t, std::string& v) {
        if (t != Type::Text && !(t == Type::Null && is_placeholder(v)))
            return;
        if (numeric(target)) {
            v = "ora_to_number(" + v + ")";
        } else if (target == Type::DateTime) {
            v = "ora_to_date(" + v + ")";
        }
    }

    static void coerce_pair(std::string& a, Type ta, std::string& b, Type tb) {
        coerce_to(ta, tb, b);
        coerce_to(tb, ta, a);
    }

    Type column(const Expr& e, const Scope& scope, std::string& out) {
        if (e.outer_marker)
            fail(e.begin, "unsupported (+) outside a WHERE condition of a join");
        if (e.qualifier.empty() && !e.quoted && e.text == "SYSDATE") {
            out += "dero_sysdate()";
            return Type::DateTime;
        }
        if (!e.qualifier.empty()) {
            const std::string& q = e.qualifier.back();
            const Source* src = find_source(scope, q);
            if (!src) {
                if (!e.quoted && (e.text == "NEXTVAL" || e.text == "CURRVAL")) {
                    if (!catalog_.is_sequence(q))
                        fail(e.begin, "unknown sequence " + q);
                    out += e.text == "NEXTVAL" ? "dero_nextval(" : "dero_currval(";
                    append_string(out, q);
                    out += ")";
                    return Type::Integer;
                }
                fail(e.begin, "unknown table or alias " + q + " in " + q + "." + e.text);
            }
            append_quoted(out, q);
            out += '.';
            append_quoted(out, e.text);
            if (src->shape.known) {
                for (std::size_t i = 0; i < src->shape.names.size(); ++i)
                    if (src->shape.names[i] == e.text)
                        return src->shape.types[i];
                fail(e.begin, "unknown column " + q + "." + e.text);
            }
            return Type::Null;
        }
        append_quoted(out, e.text);
        for (const Scope* s = &scope; s; s = s->parent) {
            bool unknown = false;
            for (const auto& src : s->sources) {
                if (!src.shape.known) {
                    unknown = true;
                    continue;
                }
                for (std::size_t i = 0; i < src.shape.names.size(); ++i)
                    if (src.shape.names[i] == e.text)
                        return src.shape.types[i];
            }
            if (unknown)
                return Type::Null;
        }
        // ORDER BY may use a select-list alias inside an expression.
        if (scope.order_aliases)
            for (const auto& item : scope.order_aliases->items)
                if (!item.alias.empty() && item.alias == e.text)
                    return Type::Null;
        fail(e.begin, "unknown column " + e.text);
    }

    void flatten_concat(const Expr& e, std::vector<const Expr*>& parts) {
        if (e.kind == ExprKind::Binary && e.text == "||") {
            flatten_concat(*e.args[0], parts);
            flatten_concat(*e.args[1], parts);
        } else {
            parts.push_back(&e);
        }
    }

    Type binary(const Expr& e, const Scope& scope, std::string& out) {
        const std::string& op = e.text;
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
        if (op == "/") {
            out += "ora_div(" + a + ", " + b + ")";
            return Type::Number;
        }
        out += "(" + a + " " + op + " " + b + ")";
        if (op == "+") {
            if (ta == Type::DateTime || tb == Type::DateTime)
                return Type::DateTime;
        } else if (op == "-") {
            if (ta == Type::DateTime)
                return tb == Type::DateTime ? Type::Number : Type::DateTime;
        }
        if (ta == Type::Integer && tb == Type::Integer)
            return Type::Integer;
        if (ta == Type::Null && tb == Type::Null)
            return Type::Null;
        return Type::Number;
    }

    // NVL, NVL2, COALESCE, DECODE and CASE give the type of their leading
    // value; Oracle converts the other values to it, so a NULL column in
    // NVL(number, '901') still yields a number.
    static void convert_to_result(Type target, Type t, std::string& v) {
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
        coerce_to(target, t, v);
    }

    // The results of a CASE or DECODE: the first one of a known type sets
    // the type, the others convert to it.
    struct Results {
        std::vector<std::string> values;
        std::vector<Type> types;
        Type type = Type::Null;

        void add(std::string v, Type t) {
            if (type == Type::Null)
                type = t;
            values.push_back(std::move(v));
            types.push_back(t);
        }
        void convert() {
            for (std::size_t i = 0; i < values.size(); ++i)
                convert_to_result(type, types[i], values[i]);
        }
    };

    Type case_expr(const Expr& e, const Scope& scope, std::string& out) {
        std::size_t i = 0;
        std::string operand;
        Type operand_type = Type::Null;
        if (e.case_has_operand) {
            operand_type = expr(*e.args[0], scope, operand);
            i = 1;
        }
        const std::size_t pairs_end = e.args.size() - (e.case_has_else ? 1 : 0);
        std::vector<std::string> whens;
        Results results;
        for (; i + 1 < pairs_end + 1 && i < pairs_end; i += 2) {
            std::string when;
            if (e.case_has_operand) {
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
    Type decode(const Expr& e, const Scope& scope, std::string& out) {
        std::string value;
        Type vt = expr(*e.args[0], scope, value);
        const std::size_t n = e.args.size();
        const bool has_default = (n - 1) % 2 == 1;
        const std::size_t pairs_end = has_default ? n - 1 : n;
        std::vector<std::string> whens;
        Results results;
        for (std::size_t i = 1; i + 1 < pairs_end + 1 && i < pairs_end; i += 2) {
            std::string a = value;
            std::string s;
            Type st = expr(*e.args[i], scope, s);
            coerce_pair(a, vt, s, st);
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
        return results.type;
    }

    bool is_text_literal(const Expr& e) const { return e.kind == ExprKind::String; }

    Type function(const Expr& e, const Scope& scope, std::string& out) {
        const bool qualified = e.qualifier.size() > 1;
        const Builtin* builtin = nullptr;
        if (!qualified) {
            auto it = builtins().find(e.text);
            if (it != builtins().end())
                builtin = &it->second;
        }
        if (!builtin)
            return stored_function(e, scope, out);

        const int n = static_cast<int>(e.args.size());
        if (!e.arg_names.empty())
            fail(e.begin, "named arguments to built-in " + e.text);
        if (e.star_argument && e.text != "COUNT")
            fail(e.begin, "unexpected * in " + e.text);
        if (n < builtin->min_args || (builtin->max_args >= 0 && n > builtin->max_args))
            fail(e.begin, "wrong number of arguments to " + e.text);
        if (e.distinct && !builtin->aggregate)
            fail(e.begin, "unexpected DISTINCT in " + e.text);
        if (builtin->window_only && !e.over)
            fail(e.begin, e.text + " needs an OVER clause");
        if (e.over && !builtin->aggregate && !builtin->window_only)
            fail(e.begin, "unsupported OVER clause on " + e.text);
        if (e.text == "COUNT" && n == 0 && !e.star_argument)
            fail(e.begin, "wrong number of arguments to COUNT");

        if (e.text == "DECODE")
            return decode(e, scope, out);

        std::vector<std::string> args(e.args.size());
        std::vector<Type> types(e.args.size());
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
            const bool date = t0 == Type::DateTime ||
                              (t0 == Type::Null && n >= 2 && is_text_literal(*e.args[1]) &&
                               !is_number_mask(e.args[1]->text));
            call(date ? "ora_to_char_date" : "ora_to_char", std::min<std::size_t>(args.size(), 2));
            return Type::Text;
        }
        if (e.text == "TO_DATE") {
            if (t0 == Type::DateTime) {
                // Oracle turns the date into text first, then reads it back.
                out += "ora_to_date(ora_to_char_date(" + args[0];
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
            const bool date =
                t0 == Type::DateTime || (t0 == Type::Null && n == 2 && is_text_literal(*e.args[1]));
            if (date) {
                call(e.text == "TRUNC" ? "ora_trunc_date" : "ora_round_date", args.size());
                return Type::DateTime;
            }
            call(e.text == "TRUNC" ? "ora_trunc" : "ora_round", args.size());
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
            const std::size_t from = e.text == "NVL2" ? 1 : 0;
            leading = types[from];
            for (std::size_t i = from + 1; i < args.size() && leading != Type::Null; ++i)
                convert_to_result(leading, types[i], args[i]);
        }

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

    void window(Window& w, const Scope& scope, std::string& out) {
        out += " OVER (";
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
                append_sort_collation(expr(*w.order[i].expr, scope, out), out);
                order_suffix(w.order[i], out);
            }
        }
        out += ")";
    }

    // A stored function of the schema (F_X or PCK_X.F_Y), with named
    // arguments put in the order of its declaration.
    Type stored_function(const Expr& e, const Scope& scope, std::string& out) {
        const FunctionSignature* sig = catalog_.function(e.text);
        if (!sig)
            fail(e.begin, "unknown function " + e.text);
        if (e.over || e.distinct || e.star_argument)
            fail(e.begin, "unsupported call form of function " + e.text);
        const std::size_t count = sig->parameters.size();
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
            if (slot >= count)
                fail(e.args[i]->begin, "too many arguments to " + e.text);
            if (slots[slot])
                fail(e.args[i]->begin,
                     "parameter " + sig->parameters[slot] + " of " + e.text + " given twice");
            slots[slot] = e.args[i].get();
        }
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
        return sig->result;
    }

    // ---- DML ------------------------------------------------------------
    Scope target_scope(const Statement& st, Shape& shape) const {
        Scope scope;
        Source src;
        src.table = st.target.back();
        src.alias = st.alias.empty() ? src.table : st.alias;
        src.shape = table_shape(src.table);
        shape = src.shape;
        scope.sources.push_back(std::move(src));
        return scope;
    }

    void target(const Statement& st, std::string& out) const {
        append_quoted(out, st.target.back());
        if (!st.alias.empty()) {
            out += " AS ";
            append_quoted(out, st.alias);
        }
    }

    Type column_type(const Shape& shape, const std::string& column, std::size_t at) const {
        if (!shape.known)
            return Type::Null;
        for (std::size_t i = 0; i < shape.names.size(); ++i)
            if (shape.names[i] == column)
                return shape.types[i];
        fail(at, "unknown column " + column);
    }

    // A value stored into a column of a known type takes Oracle's implicit
    // conversion; binds too, since their type is only known when bound.
    void stored_value(const Expr& e, Type target_type, const Scope& scope, std::string& out) {
        std::string v;
        Type t = expr(e, scope, v);
        if ((t == Type::Text || (t == Type::Null && e.kind == ExprKind::Bind))) {
            if (numeric(target_type)) {
                out += "ora_to_number(" + v + ")";
                return;
            }
            if (target_type == Type::DateTime) {
                out += "ora_to_date(" + v + ")";
                return;
            }
        }
        if (t == Type::DateTime && target_type == Type::Text) {
            out += "ora_to_char_date(" + v + ")";
            return;
        }
        out += v;
    }

    // The rows of INSERT ... SELECT take the same conversion as VALUES: a
    // text column of the query read into a number or date column is
    // converted, so that Oracle's refusals hold here too. The query's columns
    // are renamed by position, since its own names may repeat.
    static std::string stored_query(const std::string& query, const Shape& s,
                                    const std::vector<Type>& types) {
        if (!s.known || types.size() != s.types.size())
            return query;
        bool convert = false;
        for (std::size_t i = 0; i < types.size(); ++i)
            if (s.types[i] == Type::Text && (numeric(types[i]) || types[i] == Type::DateTime))
                convert = true;
        if (!convert)
            return query;
        std::string names;
        std::string columns;
        for (std::size_t i = 0; i < types.size(); ++i) {
            if (i > 0) {
                names += ", ";
                columns += ", ";
            }
            std::string column = "`C" + std::to_string(i + 1) + "`";
            names += column;
            if (s.types[i] == Type::Text)
                coerce_to(types[i], Type::Text, column);
            columns += column;
        }
        return "WITH `DERO_ROWS` (" + names + ") AS (" + query + ") SELECT " + columns +
               " FROM `DERO_ROWS`";
    }

    void insert(Statement& st, std::string& out) {
        Shape shape;
        Scope scope = target_scope(st, shape);
        out += "INSERT INTO ";
        append_quoted(out, st.target.back());
        std::vector<Type> types;
        if (!st.columns.empty()) {
            out += " (";
            for (std::size_t i = 0; i < st.columns.size(); ++i) {
                if (i > 0)
                    out += ", ";
                append_quoted(out, st.columns[i]);
                types.push_back(column_type(shape, st.columns[i], 0));
            }
            out += ")";
        } else if (shape.known) {
            types = shape.types;
        }
        if (st.query) {
            std::string query;
            Shape s = select(*st.query, nullptr, query);
            if (s.known && !types.empty() && s.names.size() != types.size())
                fail(st.query->begin, "the query yields " + std::to_string(s.names.size()) +
                                          " columns for " + std::to_string(types.size()));
            out += " ";
            out += stored_query(query, s, types);
            return;
        }
        Scope empty;
        out += " VALUES ";
        for (std::size_t r = 0; r < st.values.size(); ++r) {
            if (r > 0)
                out += ", ";
            const auto& row = st.values[r];
            if (!types.empty() && row.size() != types.size())
                fail(row.empty() ? 0 : row[0]->begin,
                     std::string(row.size() < types.size() ? "not enough" : "too many") +
                         " values for the columns");
            out += "(";
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i > 0)
                    out += ", ";
                stored_value(*row[i], types.empty() ? Type::Null : types[i], empty, out);
            }
            out += ")";
        }
    }

    void update(Statement& st, std::string& out) {
        Shape shape;
        Scope scope = target_scope(st, shape);
        out += "UPDATE ";
        target(st, out);
        out += " SET ";
        for (std::size_t i = 0; i < st.assignments.size(); ++i) {
            if (i > 0)
                out += ", ";
            const Assignment& a = st.assignments[i];
            append_quoted(out, a.column);
            out += " = ";
            stored_value(*a.value, column_type(shape, a.column, a.value->begin), scope, out);
        }
        if (st.where) {
            out += " WHERE ";
            condition(*st.where, scope, out);
        }
    }

    void remove(Statement& st, std::string& out) {
        Shape shape;
        Scope scope = target_scope(st, shape);
        out += "DELETE FROM ";
        target(st, out);
        if (st.where) {
            out += " WHERE ";
            condition(*st.where, scope, out);
        }
    }

    // ---- DDL ------------------------------------------------------------
    void create_table(Statement& st, Translation& t) {
        const std::string& table = st.target.back();
        t.object_name = table;
        std::string& out = t.sql;
        out += "CREATE TABLE ";
        append_quoted(out, table);
        out += " (";
        Scope empty;
        for (std::size_t i = 0; i < st.column_defs.size(); ++i) {
            ColumnDef& c = st.column_defs[i];
            for (std::size_t k = 0; k < i; ++k)
                if (st.column_defs[k].name == c.name)
                    fail(0, "duplicate column " + c.name + " in table " + table);
            if (i > 0)
                out += ", ";
            append_quoted(out, c.name);
            out += " " + sqlite_type(c.declared_type);
            const Type type = type_of_declared(c.declared_type);
            if (c.primary_key)
                out += " PRIMARY KEY";
            if (c.not_null)
                out += " NOT NULL";
            if (c.unique)
                out += " UNIQUE";
            if (c.default_value && c.default_value->kind != ExprKind::Null) {
                out += " DEFAULT (";
                stored_value(*c.default_value, type, empty, out);
                out += ")";
            }
            if (type == Type::DateTime) {
                // Dates are Julian days; anything else in the column is refused.
                const std::string col = quoted(c.name);
                out += " CHECK (" + col + " IS NULL OR (typeof(" + col +
                       ") IN ('real', 'integer') AND " + col + " BETWEEN 1721425.5 AND 5373484.5))";
            }
            t.object_columns.push_back(CatalogColumn{c.name, c.declared_type, type});
        }
        auto known = [&](const std::string& name) {
            for (const auto& c : st.column_defs)
                if (c.name == name)
                    return true;
            return false;
        };
        auto key = [&](std::string_view kind, const std::vector<std::string>& cols) {
            out += ", ";
            out += kind;
            out += " (";
            for (std::size_t i = 0; i < cols.size(); ++i) {
                if (!known(cols[i]))
                    fail(0, "unknown column " + cols[i] + " in " + std::string(kind));
                if (i > 0)
                    out += ", ";
                append_quoted(out, cols[i]);
            }
            out += ")";
        };
        if (!st.primary_key.empty()) {
            for (const auto& c : st.column_defs)
                if (c.primary_key)
                    fail(0, "table " + table + " has two primary keys");
            key("PRIMARY KEY", st.primary_key);
        }
        for (const auto& u : st.unique_keys)
            key("UNIQUE", u);
        out += ")";
    }

    // The declared type as SQLite's grammar takes it: its affinity comes from
    // the name alone, so CHAR/BYTE length semantics and NUMBER(*,s) keep
    // their name and lose what SQLite cannot read.
    static std::string sqlite_type(const std::string& declared) {
        const auto open = declared.find('(');
        if (open == std::string::npos)
            return declared;
        std::string out = declared.substr(0, open);
        std::string args;
        for (std::size_t i = open + 1; i < declared.size() && declared[i] != ')'; ++i) {
            const char c = declared[i];
            if ((c >= '0' && c <= '9') || c == ',')
                args += c;
            else if (c == '*')
                return out;
        }
        if (!args.empty() && args.front() != ',' && args.back() != ',')
            out += "(" + args + ")";
        return out;
    }

    void create_view(Statement& st, Translation& t) {
        if (st.or_replace)
            fail(0, "unsupported CREATE OR REPLACE VIEW");
        const std::string& view = st.target.back();
        t.object_name = view;
        std::string body;
        Shape shape = select(*st.query, nullptr, body);
        if (!shape.known)
            fail(st.query->begin, "cannot tell the columns of view " + view);
        if (!st.columns.empty()) {
            if (st.columns.size() != shape.names.size())
                fail(st.query->begin,
                     "view " + view + " names " + std::to_string(st.columns.size()) +
                         " columns for a query of " + std::to_string(shape.names.size()));
            shape.names = st.columns;
        }
        for (std::size_t i = 0; i < shape.names.size(); ++i)
            for (std::size_t k = 0; k < i; ++k)
                if (shape.names[k] == shape.names[i])
                    fail(st.query->begin,
                         "duplicate column " + shape.names[i] + " in view " + view);
        t.sql = "CREATE VIEW ";
        append_quoted(t.sql, view);
        t.sql += " (";
        for (std::size_t i = 0; i < shape.names.size(); ++i) {
            if (i > 0)
                t.sql += ", ";
            append_quoted(t.sql, shape.names[i]);
            const Type type = shape.types[i];
            std::string declared;
            switch (type) {
                case Type::Integer:
                case Type::Number:
                    declared = "NUMBER";
                    break;
                case Type::Text:
                    declared = "VARCHAR2";
                    break;
                case Type::DateTime:
                    declared = "DATE";
                    break;
                case Type::Binary:
                    declared = "BLOB";
                    break;
                case Type::Null:
                    declared = "";
                    break;
            }
            t.object_columns.push_back(CatalogColumn{shape.names[i], declared, type});
        }
        t.sql += ") AS " + body;
    }

    void create_index(Statement& st, Translation& t) {
        t.object_name = st.target.back();
        std::string& out = t.sql;
        out += st.unique_index ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        append_quoted(out, st.target.back());
        out += " ON ";
        append_quoted(out, st.index_table.back());
        out += " (";
        Statement target_st;
        target_st.target = st.index_table;
        Shape shape;
        Scope scope = target_scope(target_st, shape);
        for (std::size_t i = 0; i < st.index_columns.size(); ++i) {
            if (i > 0)
                out += ", ";
            const Expr& e = *st.index_columns[i].expr;
            if (e.kind != ExprKind::Column || !e.qualifier.empty())
                fail(e.begin, "unsupported index on an expression");
            column(e, scope, out);
            if (st.index_columns[i].descending)
                out += " DESC";
        }
        out += ")";
    }

    std::string_view sql_;
    const Catalog& catalog_;
    std::vector<std::string> placeholders_;
    int depth_ = 0;
};

}  // namespace

Type type_of_declared(std::string_view declared) {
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

Translation print_statement(ast::Statement& statement, std::string_view sql,
                            const Catalog& catalog) {
    return Printer(sql, catalog).statement(statement);
}

}  // namespace dero::db::sqlite
