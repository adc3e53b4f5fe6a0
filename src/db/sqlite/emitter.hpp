#pragma once

// The emitter: writes one parsed statement as SQLite text. It asks the binder
// what names stand for and what type each value has, applies Oracle's
// implicit conversions where the types call for them, and maps built-ins
// through their table. Its member functions live by statement part:
//   emit_query.cpp       query blocks, FROM items, ORDER BY, ROWNUM windows
//   emit_expression.cpp  values, operators, CASE and DECODE
//   emit_call.cpp        built-in and stored function calls, OVER clauses
//   emit_dml.cpp         INSERT, UPDATE, DELETE
//   emit_ddl.cpp         CREATE TABLE, VIEW, INDEX
//   printer.cpp          the statement kinds and the bind placeholders

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite/ast.hpp"
#include "db/sqlite/binder.hpp"
#include "db/sqlite/translator.hpp"

namespace dero::db::sqlite {

class Emitter {
  public:
    Emitter(std::string_view sql, const Catalog& catalog) : sql_(sql), binder_(sql, catalog) {}

    Translation statement(ast::Statement& st);

  private:
    [[noreturn]] void fail(std::size_t at, const std::string& what) const;

    // Refuses statements nested deeper than the stack should take.
    struct DepthGuard {
        Emitter& e;
        DepthGuard(Emitter& emitter, std::size_t at);
        ~DepthGuard() { --e.depth_; }
    };

    std::string placeholder(const std::string& bind);

    // Queries.
    Shape select(ast::Select& s, const Scope* parent, std::string& out);
    Shape query_body(ast::Select& s, const Scope* parent, std::string& out);
    static void order_suffix(const ast::OrderItem& o, std::string& out);
    bool is_aggregate_block(const ast::Core& c) const;
    Shape core(ast::Core& c, const Scope* parent, std::vector<ast::OrderItem>* order,
               std::string& out, bool member);
    Type order_key(const ast::Expr& e, const ast::Core& c, const Shape& shape, Scope& scope,
                   std::string& out);
    std::string rownum_order(const ast::Core& c, const Scope& scope);
    void star(const ast::Expr& e, const Scope& scope, Shape& shape, std::string& out);
    void table_ref(ast::TableRef& ref, Scope& scope, const Scope* parent, std::string& out);

    // Values.
    void condition(const ast::Expr& e, const Scope& scope, std::string& out);
    Type expr(const ast::Expr& e, const Scope& scope, std::string& out);
    void text_argument(const ast::Expr& e, const Scope& scope, std::string& out);
    Type column(const ast::Expr& e, const Scope& scope, std::string& out);
    void flatten_concat(const ast::Expr& e, std::vector<const ast::Expr*>& parts);
    Type binary(const ast::Expr& e, const Scope& scope, std::string& out);
    Type case_expr(const ast::Expr& e, const Scope& scope, std::string& out);
    Type decode(const ast::Expr& e, const Scope& scope, std::string& out);

    // Calls.
    Type function(const ast::Expr& e, const Scope& scope, std::string& out);
    void window(ast::Window& w, const Scope& scope, std::string& out);
    Type stored_function(const ast::Expr& e, const Scope& scope, std::string& out);

    // INSERT, UPDATE, DELETE.
    Scope target_scope(const ast::Statement& st, Shape& shape) const;
    void target(const ast::Statement& st, std::string& out) const;
    Type column_type(const Shape& shape, const std::string& column, std::size_t at) const;
    void stored_value(const ast::Expr& e, Type target_type, const Scope& scope, std::string& out);
    static std::string stored_query(const std::string& query, const Shape& s,
                                    const std::vector<Type>& types);
    void insert(ast::Statement& st, std::string& out);
    void update(ast::Statement& st, std::string& out);
    void remove(ast::Statement& st, std::string& out);

    // CREATE.
    void create_table(ast::Statement& st, Translation& t);
    void create_view(ast::Statement& st, Translation& t);
    void create_index(ast::Statement& st, Translation& t);

    std::string_view sql_;
    Binder binder_;
    std::vector<std::string> placeholders_;
    int depth_ = 0;
};

}  // namespace dero::db::sqlite
