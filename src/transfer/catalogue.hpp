#pragma once

// Every transfer class of the program, found by its JSON "type".

#include <span>
#include <string_view>

#include "transfer/class_info.hpp"

namespace dero::transfer {

// The class whose JSON "type" is `type_name`, or nullptr.
const ClassInfo* find_class(std::string_view type_name);

// The list class of every unit (the root of its JSON documents).
std::span<const ClassInfo* const> list_classes();

}  // namespace dero::transfer
