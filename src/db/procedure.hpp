#pragma once

#include <string>
#include <vector>

#include "db/value.hpp"

namespace dero::db {

enum class Direction { In, Out, InOut };

struct ProcedureParameter {
    int position = 0;      // from 0, in declaration order
    std::string name;      // upper case, without the procedure name
    std::string type;      // the database's type name (NUMBER, VARCHAR2, DATE, ...)
    Direction direction = Direction::In;
};

// A stored procedure (or packaged procedure, "PCK_X.P_Y") as the database
// describes it.
struct ProcedureDescription {
    std::string name;  // upper case, as called
    std::vector<ProcedureParameter> parameters;
};

}  // namespace dero::db
