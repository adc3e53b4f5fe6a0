#pragma once

// Prints a parsed (and rewritten) statement as SQLite text, resolving names
// against the catalogue, mapping Oracle's built-ins onto the functions the
// engine registers and inferring the types of the select list.

#include <string_view>

#include "db/sqlite/ast.hpp"
#include "db/sqlite/translator.hpp"

namespace dero::db::sqlite {

Translation print_statement(ast::Statement& statement, std::string_view sql,
                            const Catalog& catalog);

// The value type that an Oracle column type declares.
Type type_of_declared(std::string_view declared_type);

}  // namespace dero::db::sqlite
