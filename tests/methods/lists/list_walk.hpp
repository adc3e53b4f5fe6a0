#pragma once

// What every list must do the same way, walked over the registry of list
// declarations on the demo database: the count is the number of rows that
// consecutive windows deliver, and of the all-rows call, in the same order;
// a window past the end is null; every call ends with the list's closing
// lines; a list and its JSON twin answer the same document. A domain's test
// binds its lists into table_ and calls walk_every_list().

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "methods/lists/list_fixture.hpp"
#include "methods/shared/list_registry.hpp"
#include "server/rpc/method_table.hpp"

namespace dero::methods::lists::test {

class ListWalk : public ListDatabase {
  protected:
    // The value every list gets for a parameter, by name (paging aside).
    using Values = std::map<std::string, std::string>;
    // Fields that only windows fill, by subject (the rows are otherwise the same).
    using WindowOnly = std::map<std::string, std::set<std::string>>;

    // Calls a list's row directly on the fixture's module; checks the closing
    // lines of the call. Returns the JSON document.
    std::string call(const shared::RegisteredList& list, const std::string& prefix,
                     const std::string& tipo, std::int64_t inicio = 0, std::int64_t fim = 0);

    // Every list registered, and every GetLista bound in table_ registered.
    void walk_every_list(const WindowOnly& window_only = {});

    Values values_ = {{"vData", ""}, {"vCd_Operador", "1"}, {"vModulo", "RESTAURANTE"}};
    server::rpc::MethodTable table_ = server::rpc::remote_interface();
};

}  // namespace dero::methods::lists::test
