// CREATE TABLE, VIEW and INDEX: the SQLite object and the columns the
// catalogue keeps for it (declared types, and for views the inferred ones).

#include "db/sqlite/emitter.hpp"

#include "db/sqlite/sql_text.hpp"

namespace dero::db::sqlite {

using namespace ast;

namespace {

// The declared type as SQLite's grammar takes it: its affinity comes from
// the name alone, so CHAR/BYTE length semantics and NUMBER(*,s) keep
// their name and lose what SQLite cannot read.
std::string sqlite_type(const std::string& declared) {
    const auto open = declared.find('(');
    if (open == std::string::npos)
        return declared;
    std::string out = declared.substr(0, open);
    std::string args;
    // Only digits and commas up to the first ')' are kept: VARCHAR2(20 CHAR) becomes VARCHAR2(20),
    // and NUMBER(10, 2) becomes NUMBER(10,2).
    for (std::size_t i = open + 1; i < declared.size() && declared[i] != ')'; ++i) {
        const char c = declared[i];
        if ((c >= '0' && c <= '9') || c == ',')
            args += c;
        else if (c == '*')
            return out;
    }
    // An empty list, or one with a leading or trailing comma, is dropped: NUMBER() and NUMBER(,2)
    // become NUMBER.
    if (!args.empty() && args.front() != ',' && args.back() != ',')
        out += "(" + args + ")";
    return out;
}

}  // namespace

void Emitter::create_table(Statement& st, Translation& t) {
    // Only the last part of a qualified name is used as the table name.
    const std::string& table = st.target.back();
    t.object_name = table;
    std::string& out = t.sql;
    out += "CREATE TABLE ";
    append_quoted(out, table);
    out += " (";
    Scope empty;
    for (std::size_t i = 0; i < st.column_defs.size(); ++i) {
        ColumnDef& c = st.column_defs[i];
        // Each column is compared with every earlier one, so names compare exactly as stored.
        for (std::size_t k = 0; k < i; ++k)
            if (st.column_defs[k].name == c.name)
                fail(0, "duplicate column " + c.name + " in table " + table);
        if (i > 0)
            out += ", ";
        append_quoted(out, c.name);
        out += " " + sqlite_type(c.declared_type);
        // This inferred type drives the DEFAULT conversion, the date check and the type the
        // catalogue keeps.
        const Type type = type_of_declared(c.declared_type);
        if (c.primary_key)
            out += " PRIMARY KEY";
        if (c.not_null)
            out += " NOT NULL";
        if (c.unique)
            out += " UNIQUE";
        // An explicit DEFAULT NULL prints nothing; other defaults go through stored_value with no
        // columns in scope, so DEFAULT '5' on a NUMBER column prints DEFAULT (ora_to_number('5')).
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
        // The catalogue keeps the declared text as written, not the reduced form given to SQLite.
        t.object_columns.push_back(CatalogColumn{c.name, c.declared_type, type});
    }
    auto known = [&](const std::string& name) {
        for (const auto& c : st.column_defs)
            if (c.name == name)
                return true;
        return false;
    };
    // Table-level keys are appended inside the same parentheses after all column definitions, and
    // every listed column must be one of this table's.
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
    // A table-level PRIMARY KEY is refused if any column also declares one.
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

void Emitter::create_view(Statement& st, Translation& t) {
    if (st.or_replace)
        fail(0, "unsupported CREATE OR REPLACE VIEW");
    const std::string& view = st.target.back();
    t.object_name = view;
    std::string body;
    // The query is emitted with no outer scope, and its Shape supplies the names and inferred
    // types of the view's columns.
    Shape shape = select(*st.query, nullptr, body);
    if (!shape.known)
        fail(st.query->begin, "cannot tell the columns of view " + view);
    if (!st.columns.empty()) {
        if (st.columns.size() != shape.names.size())
            fail(st.query->begin, "view " + view + " names " + std::to_string(st.columns.size()) +
                                      " columns for a query of " +
                                      std::to_string(shape.names.size()));
        // An explicit column list must match the query's column count; CREATE VIEW v (a, b) over a
        // three-column query fails.
        shape.names = st.columns;
    }
    // Duplicates are checked after renaming, so a query whose names repeat passes when the
    // explicit list is unique.
    for (std::size_t i = 0; i < shape.names.size(); ++i)
        for (std::size_t k = 0; k < i; ++k)
            if (shape.names[k] == shape.names[i])
                fail(st.query->begin, "duplicate column " + shape.names[i] + " in view " + view);
    t.sql = "CREATE VIEW ";
    append_quoted(t.sql, view);
    t.sql += " (";
    for (std::size_t i = 0; i < shape.names.size(); ++i) {
        if (i > 0)
            t.sql += ", ";
        append_quoted(t.sql, shape.names[i]);
        const Type type = shape.types[i];
        std::string declared;
        // The declared text comes from the inferred type: Integer and Number both become NUMBER,
        // and an unknown type leaves the declared type empty.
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
    // The column list comes before AS, so the view's columns take the listed names whatever the
    // body calls them.
    t.sql += ") AS " + body;
}

void Emitter::create_index(Statement& st, Translation& t) {
    t.object_name = st.target.back();
    std::string& out = t.sql;
    out += st.unique_index ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    append_quoted(out, st.target.back());
    out += " ON ";
    append_quoted(out, st.index_table.back());
    out += " (";
    // A statement that carries only the indexed table's name lets target_scope bind the index
    // columns against that table's shape.
    Statement target_st;
    target_st.target = st.index_table;
    Shape shape;
    Scope scope = target_scope(target_st, shape);
    for (std::size_t i = 0; i < st.index_columns.size(); ++i) {
        if (i > 0)
            out += ", ";
        const Expr& e = *st.index_columns[i].expr;
        // Only bare, unqualified columns can be indexed; an expression or t.col fails.
        if (e.kind != ExprKind::Column || !e.qualifier.empty())
            fail(e.begin, "unsupported index on an expression");
        column(e, scope, out);
        if (st.index_columns[i].descending)
            out += " DESC";
    }
    out += ")";
}

}  // namespace dero::db::sqlite
