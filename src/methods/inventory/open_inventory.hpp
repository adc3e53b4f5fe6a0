#pragma once

// The inventory a count is recorded under. Counts go only to an inventory
// that exists and is open (STATUS 'A', neither closed nor cancelled): a late
// count would rewrite a finished inventory and lock its products for good.

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/connection.hpp"
#include "db/value.hpp"
#include "server/session/server_module.hpp"

namespace dero::methods::inventory {

struct OpenInventory {
    db::Value number;   // NR_INVENTARIO
    db::Value stock;    // CD_ESTOQUE
    db::Value company;  // the stock's company (ESTOQUE.ID)
};

// The inventory number a client sent: a whole number, blanks around it
// allowed; nullopt for anything else.
std::optional<std::int64_t> inventory_number(std::string_view text);

// The header of inventory `number` when it is open; otherwise nullopt and a
// line "<method> - Inventário <number> ..." saying why. Inside a transaction
// on a database with row locks the header row is locked too, so that the
// counts of one inventory are recorded one at a time (the embedded engine's
// write transaction already runs one writer at a time).
std::optional<OpenInventory> open_inventory(server::session::ServerModule& module,
                                            std::string_view method, std::int64_t number);

}  // namespace dero::methods::inventory

namespace dero::methods::inventory {

// Runs `work` in one transaction: committed when it returns true, rolled
// back when it returns false or throws (the exception goes on).
template <typename Work>
bool in_transaction(db::Connection& connection, Work&& work) {
    connection.begin();
    try {
        if (!work()) {
            connection.rollback();
            return false;
        }
        connection.commit();
        return true;
    } catch (...) {
        if (connection.in_transaction())
            connection.rollback();
        throw;
    }
}

}  // namespace dero::methods::inventory
