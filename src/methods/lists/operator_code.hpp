#pragma once

// The operator code a list takes as text. Statements compare it with the
// numeric CD_OPERADOR columns, so a text that is not a number is the
// caller's mistake; it is refused before any statement runs instead of
// failing inside the database.

#include <string_view>

namespace dero::methods::lists {

// Throws a BadArgument dero::Error unless `vCd_Operador` is empty or a whole
// number as the database reads one: blanks around it, an optional sign,
// digits, an optional exponent.
void check_operator_code(std::string_view vCd_Operador);

}  // namespace dero::methods::lists
