#pragma once

// Oracle's implicit conversions as the emitted text applies them: which side
// of a comparison converts, what a result of NVL/CASE/DECODE converts to, and
// the sort order of a text key. Values are SQLite text fragments whose
// inferred type is known.

#include <string>

#include "db/value.hpp"

namespace dero::db::sqlite {

bool numeric(Type t);

// A bind's type is only known once bound: it converts like a text, which
// leaves numbers and dates as they are. True for a placeholder "?n".
bool is_placeholder(const std::string& v);

// Oracle converts the text side of a comparison with a number or a date to
// that type: v (of type t) is wrapped when it must convert to target.
void coerce_to(Type target, Type t, std::string& v);
void coerce_pair(std::string& a, Type ta, std::string& b, Type tb);

// NVL, NVL2, COALESCE, DECODE and CASE give the type of their leading
// value; Oracle converts the other values to it, so a NULL column in
// NVL(number, '901') still yields a number.
void convert_to_result(Type target, Type t, std::string& v);

// Texts sort in the session's linguistic order; numbers and dates are not
// affected by a collation, so a key of unknown type takes it too.
void append_sort_collation(Type t, std::string& out);

}  // namespace dero::db::sqlite
