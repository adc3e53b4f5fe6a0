#pragma once

#include <string_view>

#include "db/sqlite/ast.hpp"

namespace dero::db::sqlite {

// Parses one statement of the supported subset. Throws DatabaseError naming
// the construct it cannot read and its position.
ast::Statement parse_statement(std::string_view sql);

}  // namespace dero::db::sqlite
