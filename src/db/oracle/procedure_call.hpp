#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/binds.hpp"
#include "db/procedure.hpp"
#include "db/result_set.hpp"

namespace dero::db::oracle {

// Stored procedures are described from ALL_ARGUMENTS and called through an
// anonymous PL/SQL block with positional binds. The pieces below are plain
// functions over texts and rows.

// A procedure name split into its dot-separated parts, upper case: "P",
// "PCK.P" (package or schema, then procedure) or "OWNER.PCK.P". Throws
// DatabaseError for anything that is not such a name of plain identifiers,
// so that nothing else can reach the text of a PL/SQL block.
std::vector<std::string> split_procedure_name(std::string_view name);

// The catalogue query that finds the arguments of a procedure however its
// name resolves: in the current schema (standalone or packaged), through a
// private then a public synonym of its first part, or with the first part as
// the owner. Each row carries the rank of the resolution that found it.
const std::string& describe_query();
// Its binds, named :A, :B and :C after the name's parts (missing parts NULL).
Binds describe_binds(const std::vector<std::string>& parts);

// One row of describe_query().
struct ArgumentRow {
    int rank = 0;
    std::string owner;
    std::string package;  // empty for a standalone procedure
    std::string object;
    std::string overload;  // empty when the procedure is not overloaded
    int position = 0;      // 0 is a function's result
    int sequence = 0;
    int data_level = 0;  // > 0 for the fields of a composite argument
    std::string argument;
    std::string data_type;
    std::string in_out;  // IN, OUT, IN/OUT
};

ArgumentRow argument_row(const ResultSet& rows, std::size_t row);

// The description of `name` from the rows of describe_query(). The best
// ranked resolution wins (as Oracle resolves names: current schema, private
// synonym, public synonym, owner); of an overloaded procedure the first
// overload (lowest OVERLOAD number) is taken. Positions are counted from 0;
// a function's result (position 0) and the fields of composite arguments are
// left out. Throws DatabaseError when no row describes the name.
ProcedureDescription build_description(std::string_view name, const std::vector<ArgumentRow>& rows);

// "BEGIN NAME(:1, :2, ...); END;" for a procedure of `count` parameters.
std::string call_block(std::string_view name, std::size_t count);

}  // namespace dero::db::oracle
