#pragma once

// The binder: what the names of a statement stand for. Each query block
// opens a scope holding its FROM items (sources) with their columns and
// types; a column name is looked up in the block's scope and then in the
// enclosing ones (correlated sub-queries), a select-list item gets the name
// Oracle gives it, and the types found here drive the implicit conversions
// the emitters apply. It knows the schema through the Catalog and prints
// nothing.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sqlite/ast.hpp"
#include "db/sqlite/translator.hpp"

namespace dero::db::sqlite {

// The columns a source or a query yields.
struct Shape {
    std::vector<std::string> names;
    std::vector<Type> types;
    bool known = true;  // false when a * could not be expanded
};

// One FROM item as columns see it.
struct Source {
    std::string alias;  // how columns qualify it
    std::string table;  // catalogue name, empty for derived tables
    Shape shape;
};

struct Scope {
    const Scope* parent = nullptr;
    std::vector<Source> sources;
    const std::string* rownum = nullptr;  // what ROWNUM prints as in this block's select list
    const ast::Core* core = nullptr;
    // While printing ORDER BY: the block whose select-list aliases it may use.
    const ast::Core* order_aliases = nullptr;
};

// What a column reference turned out to be.
struct ColumnBinding {
    enum class Kind { Column, Sysdate, NextValue, CurrentValue } kind = Kind::Column;
    Type type = Type::Null;  // Null when the source's columns are unknown
    // Column: the qualifier as written (empty when unqualified); NextValue
    // and CurrentValue: the sequence.
    std::string qualifier;
};

class Binder {
  public:
    Binder(std::string_view sql, const Catalog& catalog) : sql_(sql), catalog_(catalog) {}

    const Catalog& catalog() const { return catalog_; }

    // The columns of a table or view of the catalogue (unknown when it has none).
    Shape table_shape(const std::string& table) const;

    // The source an alias names, in this scope or an enclosing one.
    const Source* find_source(const Scope& scope, const std::string& alias,
                              const Scope** where = nullptr) const;

    // Resolves a column reference: a column of a source, SYSDATE, or
    // SEQ.NEXTVAL / SEQ.CURRVAL. Fails naming what is unknown.
    ColumnBinding bind_column(const ast::Expr& e, const Scope& scope) const;

    // Adds the columns * or alias.* stands for in the block's own scope.
    void expand_star(const ast::Expr& e, const Scope& scope, Shape& shape) const;

    // The name Oracle gives a select-list item: its alias, its column name,
    // or its text upper-cased without blanks.
    std::string oracle_name(const ast::SelectItem& item) const;

    // The expression's text as Oracle compares select-list items with ORDER
    // BY terms: blanks dropped and upper case outside literals.
    std::string normalized(const ast::Expr& e) const;

    // The output column of block c that the expression denotes, if any.
    std::optional<std::string> output_column_of(const ast::Core& c, const Shape& shape,
                                                const ast::Expr& e) const;

    // The named queries (WITH) in force: a table name matching one reads
    // it, the latest first, before the catalogue is asked.
    const Shape* named_query(const std::string& name) const;
    std::size_t named_query_count() const { return named_queries_.size(); }
    void add_named_query(std::string name, Shape shape);
    void drop_named_queries(std::size_t keep) { named_queries_.resize(keep); }

  private:
    [[noreturn]] void fail(std::size_t at, const std::string& what) const;

    std::string_view sql_;
    const Catalog& catalog_;
    std::vector<std::pair<std::string, Shape>> named_queries_;
};

// The type of a result column named or numbered by an ORDER BY term.
Type type_at(const std::vector<std::string>& names, const std::vector<Type>& types,
             std::string_view term, bool position);

// The value type that an Oracle column type declares.
Type type_of_declared(std::string_view declared_type);

}  // namespace dero::db::sqlite
