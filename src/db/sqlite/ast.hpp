#pragma once

// The syntax tree of one statement in Oracle's dialect, as the parser builds
// it and the rewrite passes reshape it before printing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dero::db::sqlite::ast {

struct Expr;
struct Select;
using ExprPtr = std::unique_ptr<Expr>;
using SelectPtr = std::unique_ptr<Select>;

enum class ExprKind {
    Null,      // NULL or ''
    Number,    // text: the literal as written
    String,    // text: the value
    Date,      // DATE 'YYYY-MM-DD' literal; text: the value
    Bind,      // text: upper-case name, or "#n" for :n
    Column,    // qualifier + text (column name)
    Star,      // qualifier (possibly empty) + "*"
    Rownum,    // ROWNUM pseudo-column
    Unary,     // text: "-", "+" or "NOT"; args[0]
    Binary,    // text: operator (+ - * / || = <> < > <= >= AND OR); args[0], args[1]
    Function,  // text: upper-case name, dotted when qualified; args (+ arg_names)
    Case,      // args: [operand] when, then, when, then, ... [else]
    In,        // args[0] IN (args[1..]) or IN (query)
    Exists,    // query
    Between,   // args[0] BETWEEN args[1] AND args[2]
    Like,      // args[0] LIKE args[1] [ESCAPE args[2]]
    IsNull,    // args[0] IS [NOT] NULL
    Subquery,  // (query) as a value
};

enum class NullsOrder { Default, First, Last };

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
    NullsOrder nulls = NullsOrder::Default;
};

struct Window {
    std::vector<ExprPtr> partition;
    std::vector<OrderItem> order;
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    std::size_t begin = 0;  // byte range in the statement text
    std::size_t end = 0;
    std::string text;
    std::vector<std::string> qualifier;  // Column/Star/Function: leading dotted parts
    bool quoted = false;                 // Column: name written in double quotes
    bool outer_marker = false;           // Column followed by (+)
    bool negated = false;                // NOT IN/LIKE/BETWEEN/EXISTS, IS NOT NULL
    bool distinct = false;               // aggregate(DISTINCT x)
    bool star_argument = false;          // COUNT(*)
    bool case_has_operand = false;
    bool case_has_else = false;
    std::vector<ExprPtr> args;
    std::vector<std::string> arg_names;  // Function: "" for positional arguments
    SelectPtr query;
    std::unique_ptr<Window> over;
};

struct TableRef;
using TableRefPtr = std::unique_ptr<TableRef>;

struct TableRef {
    enum class Kind { Table, Derived, Join } kind = Kind::Table;
    std::size_t begin = 0;
    std::vector<std::string> name;  // Table: [schema.]table, upper case unless quoted
    std::string alias;              // empty when none
    SelectPtr query;                // Derived
    // Join: left JOIN right ON on / USING (using)
    std::string join_type;  // "INNER", "LEFT", "RIGHT", "FULL", "CROSS"
    TableRefPtr left, right;
    ExprPtr on;
    std::vector<std::string> using_columns;
};

struct SelectItem {
    ExprPtr expr;
    std::string alias;    // as written (upper case unless quoted); empty when none
    std::string name;     // output name as Oracle gives it
    bool hidden = false;  // added by a rewrite; not part of the result
};

// One query block: SELECT ... FROM ... WHERE ... GROUP BY ... HAVING.
struct Core {
    std::size_t begin = 0;
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRefPtr> from;  // comma-separated items
    ExprPtr where;
    std::vector<ExprPtr> group_by;
    ExprPtr having;
    // Row limit drawn from a ROWNUM condition; applies before any ORDER BY.
    std::optional<std::int64_t> limit;
    // Set when the block stands for a parenthesised query inside a compound.
    SelectPtr nested;
};

// WITH name [(columns)] AS (query): a named query the statement's blocks
// may read as a table.
struct CommonTable {
    std::size_t begin = 0;
    std::string name;
    std::vector<std::string> columns;  // empty: the query's own names
    SelectPtr query;
};

struct Select {
    std::size_t begin = 0;
    std::vector<CommonTable> with;
    std::vector<Core> cores;
    std::vector<std::string> set_operators;  // between cores: UNION, UNION ALL, MINUS, INTERSECT
    std::vector<OrderItem> order_by;
};

struct ColumnDef {
    std::string name;
    std::string declared_type;
    ExprPtr default_value;
    bool not_null = false;
    bool primary_key = false;
    bool unique = false;
};

enum class StatementType {
    Select,
    Insert,
    Update,
    Delete,
    CreateTable,
    CreateView,
    CreateSequence,
    CreateIndex
};

struct Assignment {
    std::string column;
    ExprPtr value;
};

struct Statement {
    StatementType type = StatementType::Select;
    SelectPtr query;  // SELECT; INSERT ... SELECT; CREATE VIEW body

    // INSERT / UPDATE / DELETE / CREATE TABLE / VIEW / SEQUENCE / INDEX target
    std::vector<std::string> target;  // [schema.]name
    std::string alias;
    std::vector<std::string> columns;          // INSERT column list; CREATE VIEW column list
    std::vector<std::vector<ExprPtr>> values;  // INSERT ... VALUES rows
    std::vector<Assignment> assignments;       // UPDATE SET
    ExprPtr where;                             // UPDATE / DELETE

    // CREATE TABLE
    std::vector<ColumnDef> column_defs;
    std::vector<std::string> primary_key;
    std::vector<std::vector<std::string>> unique_keys;
    bool or_replace = false;

    // CREATE SEQUENCE
    std::int64_t start_with = 1;
    std::int64_t increment_by = 1;

    // CREATE INDEX
    bool unique_index = false;
    std::vector<std::string> index_table;
    std::vector<OrderItem> index_columns;
};

}  // namespace dero::db::sqlite::ast
