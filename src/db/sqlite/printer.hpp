#pragma once

// Prints a parsed statement as SQLite text: the emitter (emitter.hpp) writes
// it, asking the binder (binder.hpp) what its names stand for and the table
// of built-ins (builtins.hpp) how Oracle's functions map.

#include <string_view>

#include "db/sqlite/ast.hpp"
#include "db/sqlite/translator.hpp"

namespace dero::db::sqlite {

Translation print_statement(ast::Statement& statement, std::string_view sql,
                            const Catalog& catalog);

}  // namespace dero::db::sqlite
