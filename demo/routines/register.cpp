/*
 * Adds each routine group to a registry, one group after another. The no-argument form does this
 * for the process's shared registry, and std::call_once makes it run at most once even when
 * several threads call it first.
 */
#include "routines/register.hpp"

#include <mutex>

namespace dero::demo {

void register_routines(db::sqlite::Routines& routines) {
    register_parameter_functions(routines);
    register_utility_routines(routines);
    register_catalogue_functions(routines);
    register_order_procedures(routines);
    register_stock_procedures(routines);
    register_message_procedures(routines);
}

void register_routines() {
    static std::once_flag once;
    std::call_once(once, [] { register_routines(*db::sqlite::shared_routines()); });
}

}  // namespace dero::demo
