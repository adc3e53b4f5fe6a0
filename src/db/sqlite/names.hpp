#pragma once

// Oracle names are compared upper case.

#include <string>
#include <string_view>

namespace dero::db::sqlite::engine {

std::string upper_name(std::string_view text);

}  // namespace dero::db::sqlite::engine
