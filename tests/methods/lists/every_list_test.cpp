// The checks every list shares (list_walk.hpp), over the master-data lists
// and the goods-receiving list.

#include <gtest/gtest.h>

#include "methods/lists/list_walk.hpp"
#include "methods/lists/master_data_lists.hpp"
#include "methods/receiving/receiving.hpp"

namespace dero::methods::lists::test {
namespace {

class EveryList : public ListWalk {
  protected:
    EveryList() {
        bind_master_data_lists(table_);
        receiving::bind_receiving_methods(table_);
    }
};

TEST_F(EveryList, CountWindowsAllRowsPastTheEndClosingLinesAndTwin) {
    walk_every_list({{"Operador", {"FAo_Ambiental"}}});
}

}  // namespace
}  // namespace dero::methods::lists::test
