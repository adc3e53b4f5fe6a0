#include "service/method_handlers.hpp"

#include "methods/lists/master_data_lists.hpp"
#include "methods/shared/small_routines.hpp"

namespace dero::service {

void bind_all_methods(server::rpc::MethodTable &table) {
  methods::shared::bind_small_routines(table);
  methods::lists::bind_master_data_lists(table);
}

} // namespace dero::service
