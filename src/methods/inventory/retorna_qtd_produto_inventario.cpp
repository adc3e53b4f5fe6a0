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

#include "methods/inventory/inventory.hpp"
#include "methods/inventory/open_inventory.hpp"
#include "methods/shared/small_routines.hpp"

namespace dero::methods::inventory {

namespace {

constexpr std::string_view kMethod = "RetornaQtdProdutoInventario";

// What every lookup selects; :ID is the company whose cost is asked for
// (null: the product's general cost).
#define DERO_LOOKUP_COLUMNS(QTD)                   \
    "SELECT P.CD_PRODUTO, P.UNIDADE_ESTOQUE, " QTD \
    " QTD,"                                        \
    "       PCK_VENDA.F_CALCULA_CUSTO_PRODUTO(P.CD_PRODUTO,'S',NULL,:ID) VL_CUSTO"
#define DERO_LOOKUP_JOINS                                                \
    " INNER JOIN UNIDADES U ON P.UNIDADE_ESTOQUE = U.CD_UNIDADE"         \
    " INNER JOIN PLANO_CONTAS_PRODUTO PP"                                \
    "         ON P.CD_PLANO_CONTAS_PRODUTO = PP.CD_PLANO_CONTAS_PRODUTO" \
    " INNER JOIN GRUPO G ON P.CD_GRUPO = G.CD_GRUPO"

constexpr std::array<const char*, 4> kLookups = {
    // A package bar code of a product kept at the inventory's stock.
    DERO_LOOKUP_COLUMNS("EP.QUANTIDADE")
    "  FROM PRODUTO P"
    " INNER JOIN EMBALAGEM_PRODUTO EP ON P.CD_PRODUTO = EP.CD_PRODUTO"
    " INNER JOIN PRODUTO_ESTOQUE PE ON P.CD_PRODUTO = PE.CD_PRODUTO"
    "        AND PE.CD_ESTOQUE = :CD_ESTOQUE" DERO_LOOKUP_JOINS
    " WHERE P.ATIVO = 'S' AND EP.CODIGO_BARRA = :CODIGO",
    // A bar code of a product kept at the inventory's stock.
    DERO_LOOKUP_COLUMNS("1")
    "  FROM PRODUTO P"
    " INNER JOIN CODIGO_BARRA CB ON P.CD_PRODUTO = CB.CD_PRODUTO"
    " INNER JOIN PRODUTO_ESTOQUE PE ON P.CD_PRODUTO = PE.CD_PRODUTO"
    "        AND PE.CD_ESTOQUE = :CD_ESTOQUE" DERO_LOOKUP_JOINS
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

#undef DERO_LOOKUP_COLUMNS
#undef DERO_LOOKUP_JOINS

struct Scanned {
    db::Value produto, unidade, quantidade, custo;
};

// Adds the scan to the inventory's count of the product (a count never
// given counts from zero), or inserts the product, not authorised, with the
// scan as its count; then locks the product.
void record(db::Connection& connection, const OpenInventory& inventory, const Scanned& scan) {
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
             {"CUSTO", scan.custo}});
    connection.execute(
        "UPDATE PRODUTO SET BLOQUEADO = 'I-' || :NR_INVENTARIO WHERE CD_PRODUTO = :CD_PRODUTO",
        {{"NR_INVENTARIO", inventory.number.to_text()}, {"CD_PRODUTO", scan.produto}});
}

}  // namespace

bool RetornaQtdProdutoInventario(ServerModule& module, std::string_view vCodigoBusca,
                                 std::string_view vNrInventario) {
    const auto number = inventory_number(vNrInventario);
    if (!number) {
        module.log(std::string(kMethod) + " - Inventário '" + std::string(vNrInventario) +
                   "' não encontrado.");
        return false;
    }
    const auto inventory = open_inventory(module, kMethod, *number);
    if (!inventory)
        return false;

    auto& connection = module.connection();
    const bool per_company =
        shared::Checa_Parametro(module, "AO_UTILIZA_CUSTO_INDIVIDUAL_EMPRESA", false) == "S";
    const db::Binds binds = {
        {"CODIGO", std::string(vCodigoBusca)},
        {"CD_ESTOQUE", inventory->stock},
        {"ID", per_company ? db::Value(inventory->company.to_text()) : db::Value()}};
    std::optional<Scanned> scan;
    for (const char* lookup : kLookups) {
        const auto rows = connection.query(lookup, binds);
        if (rows.size() == 1) {
            scan = Scanned{rows.at(0, "CD_PRODUTO"), rows.at(0, "UNIDADE_ESTOQUE"),
                           rows.at(0, "QTD"), rows.at(0, "VL_CUSTO")};
            break;
        }
    }
    if (!scan)
        return false;

    // The inventory is checked again under the lock: it may have been closed
    // since.
    return in_transaction(connection, [&] {
        const auto locked = open_inventory(module, kMethod, *number);
        if (!locked)
            return false;
        record(connection, *locked, *scan);
        return true;
    });
}

}  // namespace dero::methods::inventory
