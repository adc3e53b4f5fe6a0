// RetornaQtdProdutoInventario: one scan of a handheld counting an inventory.
// The scanned code is looked up as a package bar code, a product bar code, a
// serial number, and last as a product's code, original code, additional
// code or bar code field; the first lookup that finds exactly one active
// product wins. Its quantity (the package's, else one) is added to the
// inventory's count of the product, the product is inserted into the
// inventory when the inventory does not list it, and the product is locked
// by the inventory: all in one transaction, with the inventory's header
// locked, so that scans of one product from many handhelds add up in one row.

#include <array>
#include <string>

#include "log/client_text.hpp"
#include "methods/inventory/inventory.hpp"
#include "methods/inventory/open_inventory.hpp"
#include "methods/shared/small_routines.hpp"

namespace dero::methods::inventory {

namespace {

constexpr std::string_view kMethod = "RetornaQtdProdutoInventario";

// What every lookup selects.
#define DERO_LOOKUP_COLUMNS(QTD) "SELECT P.CD_PRODUTO, P.UNIDADE_ESTOQUE, " QTD " QTD"
#define DERO_LOOKUP_JOINS                                                \
    " INNER JOIN UNIDADES U ON P.UNIDADE_ESTOQUE = U.CD_UNIDADE"         \
    " INNER JOIN PLANO_CONTAS_PRODUTO PP"                                \
    "         ON P.CD_PLANO_CONTAS_PRODUTO = PP.CD_PLANO_CONTAS_PRODUTO" \
    " INNER JOIN GRUPO G ON P.CD_GRUPO = G.CD_GRUPO"
// The inventory's stock.
#define DERO_STOCK \
    " (SELECT CD_ESTOQUE FROM INVENTARIO_ESTOQUE WHERE NR_INVENTARIO = :NR_INVENTARIO)"

constexpr std::array<const char*, 4> kLookups = {
    // A package bar code of a product kept at the inventory's stock.
    DERO_LOOKUP_COLUMNS("EP.QUANTIDADE")
    "  FROM PRODUTO P"
    " INNER JOIN EMBALAGEM_PRODUTO EP ON P.CD_PRODUTO = EP.CD_PRODUTO"
    " INNER JOIN PRODUTO_ESTOQUE PE ON P.CD_PRODUTO = PE.CD_PRODUTO"
    "        AND PE.CD_ESTOQUE =" DERO_STOCK DERO_LOOKUP_JOINS
    " WHERE P.ATIVO = 'S' AND EP.CODIGO_BARRA = :CODIGO",
    // A bar code of a product kept at the inventory's stock.
    DERO_LOOKUP_COLUMNS("1")
    "  FROM PRODUTO P"
    " INNER JOIN CODIGO_BARRA CB ON P.CD_PRODUTO = CB.CD_PRODUTO"
    " INNER JOIN PRODUTO_ESTOQUE PE ON P.CD_PRODUTO = PE.CD_PRODUTO"
    "        AND PE.CD_ESTOQUE =" DERO_STOCK DERO_LOOKUP_JOINS
    " WHERE P.ATIVO = 'S' AND CB.CODIGO_BARRA = :CODIGO",
    // A serial number.
    DERO_LOOKUP_COLUMNS("1")
    "  FROM NUMERO_DE_SERIE N"
    " INNER JOIN PRODUTO P ON N.CD_PRODUTO = P.CD_PRODUTO" DERO_LOOKUP_JOINS
    " WHERE P.ATIVO = 'S' AND N.CD_NUMERO_SERIE = :CODIGO",
    // A product's code, original code, additional code or bar code field.
    DERO_LOOKUP_COLUMNS("1")
    "  FROM PRODUTO P" DERO_LOOKUP_JOINS
    " WHERE P.ATIVO = 'S'"
    "   AND ((P.CD_PRODUTO = :CODIGO) OR (P.CD_PRODUTO_ORIGINAL = :CODIGO)"
    "        OR (P.CD_PRODUTO_ADICIONAL = :CODIGO) OR (P.CODIGO_BARRA = :CODIGO))",
};

#undef DERO_STOCK
#undef DERO_LOOKUP_COLUMNS
#undef DERO_LOOKUP_JOINS

struct Scanned {
    db::Value produto, unidade, quantidade;
};

// The cost a product enters an inventory with: the company's own when the
// suite keeps costs per company, else the product's general cost.
db::Value cost(ServerModule& module, const OpenInventory& inventory, const db::Value& produto) {
    const bool per_company =
        shared::Checa_Parametro(module, "AO_UTILIZA_CUSTO_INDIVIDUAL_EMPRESA", false) == "S";
    return module.connection()
        .query(
            "SELECT PCK_VENDA.F_CALCULA_CUSTO_PRODUTO(:CD_PRODUTO,'S',NULL,:ID) VL_CUSTO"
            "  FROM DUAL",
            {{"CD_PRODUTO", produto},
             {"ID", per_company ? db::Value(inventory.company.to_text()) : db::Value()}})
        .at(0, "VL_CUSTO");
}

// Adds the scan to the inventory's count of the product (a count never
// given counts from zero), or inserts the product, not authorised, with the
// scan as its count; then locks the product.
void record(ServerModule& module, const OpenInventory& inventory, const Scanned& scan) {
    auto& connection = module.connection();
    const db::Binds item = {{"NR_INVENTARIO", inventory.number},
                            {"CD_PRODUTO", scan.produto},
                            {"QTD", scan.quantidade}};
    const auto added = connection.execute(
        "UPDATE ITENS_INVENTARIO_ESTOQUE"
        "   SET QTD_CONTADA = NVL(QTD_CONTADA, 0) + :QTD,"
        "       QTD_CONFERIDA = NVL(QTD_CONFERIDA, 0) + :QTD, DT_MOBILE = SYSDATE"
        " WHERE NREG = (SELECT MIN(NREG) FROM ITENS_INVENTARIO_ESTOQUE"
        "                WHERE NR_INVENTARIO = :NR_INVENTARIO AND CD_PRODUTO = :CD_PRODUTO)",
        item);
    if (added == 0)
        connection.execute(
            "INSERT INTO ITENS_INVENTARIO_ESTOQUE (NR_INVENTARIO, CD_PRODUTO, CD_PRODUTO_DISPLAY,"
            "       UNIDADE_ESTOQUE, QTD_CONTADA, VL_CUSTO, AUTORIZADO, QTD_CONFERIDA, DT_MOBILE)"
            " VALUES (:NR_INVENTARIO, :CD_PRODUTO, :CD_PRODUTO, :UNIDADE, :QTD, :CUSTO, 'N', :QTD,"
            "         SYSDATE)",
            {{"NR_INVENTARIO", inventory.number},
             {"CD_PRODUTO", scan.produto},
             {"UNIDADE", scan.unidade},
             {"QTD", scan.quantidade},
             {"CUSTO", cost(module, inventory, scan.produto)}});
    connection.execute(
        "UPDATE PRODUTO SET BLOQUEADO = 'I-' || :NR_INVENTARIO WHERE CD_PRODUTO = :CD_PRODUTO",
        {{"NR_INVENTARIO", inventory.number.to_text()}, {"CD_PRODUTO", scan.produto}});
}

}  // namespace

bool RetornaQtdProdutoInventario(ServerModule& module, std::string_view vCodigoBusca,
                                 std::string_view vNrInventario) {
    const auto number = inventory_number(vNrInventario);
    if (!number) {
        module.log(std::string(kMethod) + " - Inventário '" + log::client_text(vNrInventario) +
                   "' não encontrado.");
        return false;
    }
    auto& connection = module.connection();
    const db::Binds binds = {{"CODIGO", std::string(vCodigoBusca)}, {"NR_INVENTARIO", *number}};
    std::optional<Scanned> scan;
    for (const char* lookup : kLookups) {
        const auto rows = connection.query(lookup, binds);
        if (rows.size() == 1) {
            scan =
                Scanned{rows.at(0, "CD_PRODUTO"), rows.at(0, "UNIDADE_ESTOQUE"), rows.at(0, "QTD")};
            break;
        }
    }
    if (!scan) {
        open_inventory(module, kMethod, *number);  // logs an inventory that is not open
        return false;
    }
    // The inventory is checked under the lock that keeps its counts one at
    // a time, so that it cannot close in between.
    return in_transaction(connection, [&] {
        const auto inventory = open_inventory(module, kMethod, *number);
        if (!inventory)
            return false;
        record(module, *inventory, *scan);
        return true;
    });
}

}  // namespace dero::methods::inventory
