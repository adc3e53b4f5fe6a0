#include "service/method_handlers.hpp"

#include "methods/shared/small_routines.hpp"

namespace dero::service {

void bind_all_methods(server::rpc::MethodTable &table) {
  methods::shared::bind_small_routines(table);
}

} // namespace dero::service
