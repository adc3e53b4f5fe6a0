/*
 * Fills the method table by calling each domain's bind function in turn, all on the same table.
 */
#include "service/method_handlers.hpp"

#include "methods/collection/collection.hpp"
#include "methods/inventory/inventory.hpp"
#include "methods/catalogue/catalogue_lists.hpp"
#include "methods/deliveries/deliveries.hpp"
#include "methods/lists/master_data_lists.hpp"
#include "methods/orders/bind_orders.hpp"
#include "methods/receiving/receiving.hpp"
#include "methods/shared/small_routines.hpp"

namespace dero::service {

// Each call adds its domain's handlers to the same table in this fixed order.
void bind_all_methods(server::rpc::MethodTable &table) {
  methods::shared::bind_small_routines(table);
  methods::lists::bind_master_data_lists(table);
  methods::orders::bind_order_methods(table);
  methods::collection::bind_collection_methods(table);
  methods::inventory::bind_inventory_methods(table);
  methods::receiving::bind_receiving_methods(table);
  methods::catalogue::bind_catalogue_methods(table);
  methods::deliveries::bind_deliveries_methods(table);
}

} // namespace dero::service
