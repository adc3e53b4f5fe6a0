// INSERT, UPDATE and DELETE on one table; values stored into a column take
// Oracle's implicit conversion to the column's type.

#include "db/sqlite/emitter.hpp"

#include "db/sqlite/conversions.hpp"
#include "db/sqlite/sql_text.hpp"

namespace dero::db::sqlite {

using namespace ast;

// The scope holds the target table alone, named by the statement's alias or else the table's name;
// shape receives the table's shape for column_type.
Scope Emitter::target_scope(const Statement& st, Shape& shape) const {
    Scope scope;
    Source src;
    src.table = st.target.back();
    src.alias = st.alias.empty() ? src.table : st.alias;
    src.shape = binder_.table_shape(src.table);
    shape = src.shape;
    scope.sources.push_back(std::move(src));
    return scope;
}

void Emitter::target(const Statement& st, std::string& out) const {
    append_quoted(out, st.target.back());
    if (!st.alias.empty()) {
        out += " AS ";
        append_quoted(out, st.alias);
    }
}

// With an unknown shape every column is untyped and none is refused; with a known one, a name
// missing from it fails and fail does not return.
Type Emitter::column_type(const Shape& shape, const std::string& column, std::size_t at) const {
    if (!shape.known)
        return Type::Null;
    for (std::size_t i = 0; i < shape.names.size(); ++i)
        if (shape.names[i] == column)
            return shape.types[i];
    fail(at, "unknown column " + column);
}

// A value stored into a column of a known type takes Oracle's implicit
// conversion; binds too, since their type is only known when bound.
void Emitter::stored_value(const Expr& e, Type target_type, const Scope& scope, std::string& out) {
    std::string v;
    Type t = expr(e, scope, v);
    // Only texts and binds convert to a number or date column; a number into a date column or a
    // date into a number column is printed unchanged. Unlike coerce_to, this tells a bind by its
    // kind and also turns a date into text for a text column.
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
std::string Emitter::stored_query(const std::string& query, const Shape& s,
                                  const std::vector<Type>& types) {
    // The query is left as it is when its shape is unknown or its column count differs from the
    // targets'.
    if (!s.known || types.size() != s.types.size())
        return query;
    bool convert = false;
    // Only a text query column stored into a number or date column needs the wrap.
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
        // Example: target types (Number, Text) and query types (Text, Text) give WITH DERO_ROWS
        // (C1, C2) AS (query) SELECT ora_to_number(C1), C2 FROM DERO_ROWS.
        std::string column = "`C" + std::to_string(i + 1) + "`";
        names += column;
        if (s.types[i] == Type::Text)
            coerce_to(types[i], Type::Text, column);
        columns += column;
    }
    return "WITH `DERO_ROWS` (" + names + ") AS (" + query + ") SELECT " + columns +
           " FROM `DERO_ROWS`";
}

void Emitter::insert(Statement& st, std::string& out) {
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
            // Types follow the listed columns in list order; without a list they follow the
            // table's own order, and they stay empty when its shape is unknown.
            types.push_back(column_type(shape, st.columns[i], 0));
        }
        out += ")";
    } else if (shape.known) {
        types = shape.types;
    }
    if (st.query) {
        std::string query;
        Shape s = select(*st.query, nullptr, query);
        // Column counts are compared only when the query's shape and the target types are both
        // known.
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
        // When types are known each row must match their count: three values for two listed
        // columns reports "too many values".
        if (!types.empty() && row.size() != types.size())
            fail(row.empty() ? 0 : row[0]->begin,
                 std::string(row.size() < types.size() ? "not enough" : "too many") +
                     " values for the columns");
        out += "(";
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += ", ";
            // With no known types the target is Null, so each value is printed without conversion.
            stored_value(*row[i], types.empty() ? Type::Null : types[i], empty, out);
        }
        out += ")";
    }
}

void Emitter::update(Statement& st, std::string& out) {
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
        // The value sees the target's columns, and it converts to the type of the column it is
        // assigned to; an unknown column fails at the value's position.
        stored_value(*a.value, column_type(shape, a.column, a.value->begin), scope, out);
    }
    if (st.where) {
        out += " WHERE ";
        condition(*st.where, scope, out);
    }
}

void Emitter::remove(Statement& st, std::string& out) {
    Shape shape;
    Scope scope = target_scope(st, shape);
    out += "DELETE FROM ";
    target(st, out);
    if (st.where) {
        out += " WHERE ";
        condition(*st.where, scope, out);
    }
}

}  // namespace dero::db::sqlite
