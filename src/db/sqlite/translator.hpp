#pragma once

// The embedded engine's translator: one statement in Oracle's dialect in,
// one SQLite statement out, with what the engine needs to run it and to type
// its result. It fails closed: any construct it does not understand raises
// DatabaseError naming the construct and its position in the text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/value.hpp"

namespace dero::db::sqlite {

struct CatalogColumn {
    std::string name;           // upper case
    std::string declared_type;  // as declared: "NUMBER(10)", "VARCHAR2(60)", "DATE", "BLOB"
    Type type = Type::Null;     // Integer/Number for NUMBER, Text, DateTime for DATE, Binary
};

// A stored function usable inside statements (the suite's F_xxx and PCK_X.F_Y).
struct FunctionSignature {
    std::string name;                     // upper case, "F_X" or "PCK_X.F_Y"
    std::vector<std::string> parameters;  // upper case names, in declaration order
    Type result = Type::Text;
    // Name under which the engine registers the function with SQLite.
    std::string sqlite_name;
};

// What the translator may ask of the schema. Names are upper case.
class Catalog {
public:
    virtual ~Catalog() = default;
    // Columns of a table or view, in declaration order; nullopt when unknown.
    virtual std::optional<std::vector<CatalogColumn>> columns(std::string_view table) const = 0;
    virtual bool is_sequence(std::string_view name) const = 0;
    virtual const FunctionSignature* function(std::string_view name) const = 0;
};

enum class StatementKind {
    Select,
    Insert,
    Update,
    Delete,
    CreateTable,
    CreateView,
    CreateSequence,
    CreateIndex,
    Other
};

struct Translation {
    StatementKind kind = StatementKind::Other;
    std::string sql;  // SQLite text with ?1, ?2, ... placeholders
    // For each SQLite placeholder ?k (index k-1): the Oracle bind it takes its
    // value from: the upper-case name of a named bind, or "#n" for the n-th
    // positional bind (from 1).
    std::vector<std::string> placeholders;
    // SELECT only: output column names (upper case, as Oracle names them) and
    // their inferred types (Null when nothing can be inferred: render by
    // storage class).
    std::vector<std::string> column_names;
    std::vector<Type> column_types;
    // CREATE statements: the object created (upper case) and, for tables and
    // views, its columns, so the engine can keep its catalogue.
    std::string object_name;
    std::vector<CatalogColumn> object_columns;
    // CREATE SEQUENCE: start and increment.
    std::int64_t sequence_start = 1;
    std::int64_t sequence_increment = 1;
};

// Translates one statement. Throws DatabaseError on anything it cannot
// translate exactly.
Translation translate(std::string_view oracle_sql, const Catalog& catalog);

// Names of SQLite functions the translated text calls and the engine
// registers (implemented in functions.cpp):
//   dero_sysdate()              the statement's SYSDATE, Julian day REAL
//   dero_nextval('SEQ')         draws the next value of a sequence
//   dero_currval('SEQ')         the value last drawn on this connection
//   ora_<name>(...)             Oracle built-ins with Oracle's NULL rules
//                               (ora_nvl, ora_decode, ora_to_char, ...)
//   dero_concat(a, b)           Oracle's || (NULL ignored; '' result is NULL)
//   dero_like(value, pattern [, escape])  case-sensitive LIKE

}  // namespace dero::db::sqlite
