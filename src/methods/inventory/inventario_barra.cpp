// GetListaInventario_barra: every bar code that can be scanned in an open
// inventory, with the quantity one scan stands for. It is not windowed: a
// window call returns every row.

#include "methods/inventory/inventory.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::inventory {

namespace {

using transfer::TInventario_barra;

// The products' own bar codes (one unit a scan), then their packages' (the
// package's quantity), of the items of open inventories. Ordered by every
// column, so that the rows always come in one order.
const shared::ListDeclaration<TInventario_barra> kCodigos{
    .inner =
        "SELECT I.CD_PRODUTO, U.DS_UNIDADE DESCRICAO, CB.CODIGO_BARRA, 1 QUANTIDADE,"
        "       P.CD_PRODUTO_ORIGINAL"
        "  FROM ITENS_INVENTARIO_ESTOQUE I"
        " INNER JOIN UNIDADES U ON I.UNIDADE_ESTOQUE = U.CD_UNIDADE"
        " INNER JOIN PRODUTO P ON I.CD_PRODUTO = P.CD_PRODUTO"
        " INNER JOIN INVENTARIO_ESTOQUE IE ON I.NR_INVENTARIO = IE.NR_INVENTARIO"
        " INNER JOIN CODIGO_BARRA CB ON I.CD_PRODUTO = CB.CD_PRODUTO"
        " WHERE IE.DT_ENCERRAMENTO IS NULL AND IE.DT_CANCELAMENTO IS NULL AND IE.STATUS = 'A'"
        "   AND P.CODIGO_BARRA IS NOT NULL"
        " UNION "
        "SELECT I.CD_PRODUTO, EM.DESCRICAO, EM.CODIGO_BARRA, EM.QUANTIDADE,"
        "       P.CD_PRODUTO_ORIGINAL"
        "  FROM ITENS_INVENTARIO_ESTOQUE I"
        " INNER JOIN UNIDADES U ON I.UNIDADE_ESTOQUE = U.CD_UNIDADE"
        " INNER JOIN PRODUTO P ON I.CD_PRODUTO = P.CD_PRODUTO"
        " INNER JOIN INVENTARIO_ESTOQUE IE ON I.NR_INVENTARIO = IE.NR_INVENTARIO"
        " INNER JOIN EMBALAGEM_PRODUTO EM ON I.CD_PRODUTO = EM.CD_PRODUTO"
        " WHERE IE.DT_ENCERRAMENTO IS NULL AND IE.DT_CANCELAMENTO IS NULL AND IE.STATUS = 'A'"
        "   AND EM.CODIGO_BARRA IS NOT NULL"
        " ORDER BY 1, 3, 2, 4, 5",
    .filter = " WHERE X.CD_PRODUTO IS NOT NULL",
    .fields = {{"CD_PRODUTO", &TInventario_barra::FCd_Produto},
               {"DESCRICAO", &TInventario_barra::FDescricao},
               {"CODIGO_BARRA", &TInventario_barra::FCodigo_Barra},
               {"QUANTIDADE", &TInventario_barra::FQuantidade},
               {"CD_PRODUTO_ORIGINAL", &TInventario_barra::FCd_Produto_Original}},
    .count_field = &TInventario_barra::FQtd_Registro,
    .total_line = "Preparando para receber códigos de barra. Total: ",
    .row_line =
        [](const shared::Row& row) {
            return "Obtendo Produto: " + row.text("CD_PRODUTO") + " - " + row.text("DESCRICAO") +
                   " - Código barra: " + row.text("CODIGO_BARRA");
        },
    .closing_line = "Códigos de barra - Processo Finalizado.",
};

}  // namespace

std::optional<transfer::TListaInventario_barra> GetListaInventario_barra(
    ServerModule& module, std::string_view, std::string_view, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    shared::Page page = shared::Page::of(vTipo, vInicio, vFim);
    if (page.mode == shared::Page::Mode::Window)
        page = shared::Page::all();
    return shared::list_of(&transfer::TListaInventario_barra::FListaInventario_barra, module,
                           kCodigos, {}, page);
}

void bind_inventario_barra(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaInventario_barra>(table, "Inventario_barra", kCodigos);
}

}  // namespace dero::methods::inventory
