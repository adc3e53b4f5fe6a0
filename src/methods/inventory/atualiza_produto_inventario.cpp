// AtualizaProdutoInventario: sets the counted quantity of one inventory item
// (both counts replaced) and locks its product by the inventory, in one
// transaction: false leaves nothing changed.

#include <string>

#include <exception>
#include "methods/inventory/inventory.hpp"
#include "methods/inventory/open_inventory.hpp"

namespace dero::methods::inventory {

namespace {

constexpr std::string_view kMethod = "AtualizaProdutoInventario";

// The inventory the item belongs to, when the item exists.
std::optional<std::int64_t> inventory_of_item(db::Connection& connection, std::string_view nreg) {
    const auto rows =
        connection.query("SELECT NR_INVENTARIO FROM ITENS_INVENTARIO_ESTOQUE WHERE NREG = :NREG",
                         {{"NREG", std::string(nreg)}});
    if (rows.empty())
        return std::nullopt;
    return rows.at(0, "NR_INVENTARIO").as_integer();
}

}  // namespace

bool AtualizaProdutoInventario(ServerModule& module, std::string_view vNreg,
                               std::string_view vNrInventario, std::string_view vCdProduto,
                               std::string_view vQuantidade) {
    auto& connection = module.connection();
    try {
        // The quantity is the client's text, converted by the database.
        return in_transaction(connection, [&] {
            const auto number = inventory_of_item(connection, vNreg);
            if (!number) {
                module.log(std::string(kMethod) + " - Item " + std::string(vNreg) +
                           " não encontrado.");
                return false;
            }
            if (!open_inventory(module, kMethod, *number))
                return false;
            connection.execute(
                "UPDATE ITENS_INVENTARIO_ESTOQUE SET QTD_CONTADA = :QTD, QTD_CONFERIDA = :QTD,"
                "       DT_MOBILE = SYSDATE"
                " WHERE NREG = :NREG",
                {{"QTD", std::string(vQuantidade)}, {"NREG", std::string(vNreg)}});
            connection.execute(
                "UPDATE PRODUTO SET BLOQUEADO = 'I-' || :NR_INVENTARIO"
                " WHERE CD_PRODUTO = :CD_PRODUTO",
                {{"NR_INVENTARIO", std::string(vNrInventario)},
                 {"CD_PRODUTO", std::string(vCdProduto)}});
            return true;
        });
    } catch (const std::exception& e) {
        module.log(std::string(kMethod) + " - Erro: " + e.what());
        return false;
    }
}

}  // namespace dero::methods::inventory
