#pragma once

#include <string>
#include <vector>

#include "db/value.hpp"

namespace dero::db {

// One bind value. A named bind fills every `:NAME` placeholder with that name
// (compared case-insensitively, without the colon). Binds with an empty name
// fill the remaining placeholders by position, in the order they occur in the
// statement text.
struct Bind {
    std::string name;
    Value value;
};

using Binds = std::vector<Bind>;

}  // namespace dero::db
