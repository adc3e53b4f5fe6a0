/*
 * Parses the inventory number a client sent and reads an inventory's header, answering only when
 * it is open; callers run open_inventory inside in_transaction when the header must stay locked
 * while counts are written.
 */
#include "methods/inventory/open_inventory.hpp"

#include <charconv>
#include <string>

#include "db/sqlite/engine.hpp"

namespace dero::methods::inventory {

std::optional<std::int64_t> inventory_number(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    std::int64_t number = 0;
    // Example: " 12\t" trims to "12" and gives 12; "12a" stops at 'a', so end falls short and the
    // result is nullopt; empty or blank text, or a value beyond int64, is nullopt too.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

std::optional<OpenInventory> open_inventory(server::session::ServerModule& module,
                                            std::string_view method, std::int64_t number) {
    auto& connection = module.connection();
    std::string sql =
        "SELECT I.NR_INVENTARIO, I.CD_ESTOQUE, E.ID,"
        "       CASE WHEN I.STATUS = 'A' AND I.DT_ENCERRAMENTO IS NULL"
        "             AND I.DT_CANCELAMENTO IS NULL THEN 'S' ELSE 'N' END ABERTO"
        "  FROM INVENTARIO_ESTOQUE I"
        " INNER JOIN ESTOQUE E ON I.CD_ESTOQUE = E.CD_ESTOQUE"
        " WHERE I.NR_INVENTARIO = :NR_INVENTARIO";
    // The lock is requested only inside a transaction and never on SQLite, which has no FOR
    // UPDATE.
    if (connection.in_transaction() &&
        !db::sqlite::is_sqlite_connect_string(connection.params().connect_string))
        sql += " FOR UPDATE OF I.STATUS";
    const auto rows = connection.query(sql, {{"NR_INVENTARIO", number}});
    const std::string prefix =
        std::string(method) + " - Inventário " + std::to_string(number) + " ";
    if (rows.empty()) {
        module.log(prefix + "não encontrado.");
        return std::nullopt;
    }
    // The open rule is evaluated in SQL; a closed, cancelled or non-'A' inventory is logged and
    // gives nullopt.
    if (rows.text(0, "ABERTO") != "S") {
        module.log(prefix + "não está aberto.");
        return std::nullopt;
    }
    return OpenInventory{rows.at(0, "NR_INVENTARIO"), rows.at(0, "CD_ESTOQUE"), rows.at(0, "ID")};
}

}  // namespace dero::methods::inventory
