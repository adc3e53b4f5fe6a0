#pragma once

// Every list published through bind_list, with what every list must do the
// same way: the checks of the list engine walk this registry.

#include <string>
#include <vector>

namespace dero::methods::shared {

struct RegisteredList {
    std::string subject;  // GetLista<subject> and its twin GetJSONLista<subject>
    bool paged = true;    // counts ("T") and windows ("I"); else all rows always
    std::string closing_line;
    std::string dashes;
};

// Adds a list, or replaces the one with the same subject.
void register_list(RegisteredList list);

// The lists registered so far, by subject.
std::vector<RegisteredList> registered_lists();

}  // namespace dero::methods::shared
