#pragma once

// The table of Oracle's built-in functions the translator maps: for each, the
// SQLite function the engine registers for it, how many arguments it takes
// and what type its result has. Names not found here are the schema's stored
// functions.

#include <string_view>

#include "db/sqlite/ast.hpp"

namespace dero::db::sqlite {

// How the type of a built-in's result follows from its arguments.
enum class Ret {
    Text,
    Number,
    Integer,
    Date,
    Arg0,        // the type of the first argument
    FirstKnown,  // NVL, NVL2, COALESCE: the leading argument's, else the first known
    Sum,         // whole when summing whole numbers
};

struct Builtin {
    const char* sqlite;
    int min_args;
    int max_args;  // -1: any
    Ret ret;
    bool aggregate = false;
    bool window_only = false;
};

// The built-in of that (upper-case, unqualified) name; nullptr when none.
const Builtin* find_builtin(std::string_view name);

// Whether the expression calls an aggregate outside an OVER clause, not
// looking into sub-queries.
bool has_aggregate(const ast::Expr& e);

// Oracle's masks for numbers use only these characters; anything else
// (letters of day, month, year, hour...) makes it a date mask.
bool is_number_mask(std::string_view mask);

}  // namespace dero::db::sqlite
