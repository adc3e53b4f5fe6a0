#pragma once

// Oracle's grammar keeps conditions and values apart: WHERE, HAVING, ON,
// CASE WHEN and the operands of AND, OR and NOT take conditions; the select
// list, ORDER BY, GROUP BY, function arguments and operands of operators take
// values. SQLite accepts either anywhere (a condition is 0 or 1), so a
// statement Oracle refuses ("ORDER BY x AND 1=1", "WHERE NVL(x, 0)") would
// run here; this check refuses it the same way.

#include <string_view>

#include "db/sqlite/ast.hpp"

namespace dero::db::sqlite {

// Throws DatabaseError naming the first misplaced condition or value.
void check_conditions(const ast::Statement& statement, std::string_view sql);

}  // namespace dero::db::sqlite
