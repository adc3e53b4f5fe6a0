// GetListaInventario: the open inventories that have items, by number, each
// with its items by product name. The items of a whole window are read with
// one statement.

#include "methods/inventory/inventory.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::inventory {

namespace {

using transfer::TInventario;
using transfer::TItensInventario;

// The items of the inventories, selected by inventory; the storage address
// is the product's at the inventory's stock.
constexpr const char* kItems =
    "SELECT I.NREG, I.CD_PRODUTO, NVL(I.QTD_CONFERIDA, 0) QTD_CONFERIDA, P.NO_PRODUTO,"
    "       P.CD_PRODUTO_ORIGINAL, PP.DS_PLANO_CONTAS,"
    "       SUBSTR(PCK_VENDA.F_PRODUTO_ENDERECO_EMPRESA(P.CD_PRODUTO, IE.CD_ESTOQUE), 1,25)"
    "       ENDERECO,"
    "       G.DS_GRUPO, PCK_MOBILE.F_RETORNA_FABRICANTE(P.CD_PRODUTO) NOME_FABRICANTE,"
    "       I.NR_INVENTARIO"
    "  FROM ITENS_INVENTARIO_ESTOQUE I"
    " INNER JOIN INVENTARIO_ESTOQUE IE ON I.NR_INVENTARIO = IE.NR_INVENTARIO"
    " INNER JOIN PRODUTO P ON I.CD_PRODUTO = P.CD_PRODUTO"
    " INNER JOIN PLANO_CONTAS_PRODUTO PP ON P.CD_PLANO_CONTAS_PRODUTO = PP.CD_PLANO_CONTAS_PRODUTO"
    " INNER JOIN GRUPO G ON P.CD_GRUPO = G.CD_GRUPO"
    " WHERE I.NR_INVENTARIO";

// Only inventories open for counting with at least one item are listed, so an inventory without
// items never reaches a handheld. Each field pairs a result column with the transfer member it
// fills, the row count goes to FQtd_Registro, and the three lines are what the log shows before,
// during and after the rows. The item statement ends at I.NR_INVENTARIO, so the condition choosing
// the listed inventories is appended to it, and each item joins its inventory's FItensInventario
// through the NR_INVENTARIO key.
const shared::ListDeclaration<TInventario> kInventarios{
    .inner =
        "SELECT I.NR_INVENTARIO, I.DT_INVENTARIO, I.CD_ESTOQUE, E.DESCRICAO"
        "  FROM INVENTARIO_ESTOQUE I"
        " INNER JOIN ESTOQUE E ON I.CD_ESTOQUE = E.CD_ESTOQUE"
        " WHERE I.DT_ENCERRAMENTO IS NULL"
        "   AND I.DT_CANCELAMENTO IS NULL"
        "   AND I.STATUS = 'A'"
        "   AND (SELECT COUNT(*) FROM ITENS_INVENTARIO_ESTOQUE II"
        "         WHERE I.NR_INVENTARIO = II.NR_INVENTARIO) > 0"
        " ORDER BY I.NR_INVENTARIO",
    .filter = " WHERE X.NR_INVENTARIO IS NOT NULL",
    .fields = {{"NR_INVENTARIO", &TInventario::FNr_Inventario},
               {"DT_INVENTARIO", &TInventario::FDt_Inventario},
               {"CD_ESTOQUE", &TInventario::FCd_Estoque},
               {"DESCRICAO", &TInventario::FDescricao}},
    .count_field = &TInventario::FQtd_Registro,
    .total_line = "Preparando para receber inventário. Total: ",
    .row_line = shared::row_line("Obtendo inventário: ", "NR_INVENTARIO"),
    .closing_line = "Inventário estoque - Processo Finalizado.",
    .children = {shared::children<TInventario, TItensInventario>({
        .statement = kItems,
        .key = "NR_INVENTARIO",
        // Products of one name keep the order they were added in.
        .order_by = " ORDER BY P.NO_PRODUTO, I.NREG",
        .fields = {{"NREG", &TItensInventario::FNreg},
                   {"CD_PRODUTO", &TItensInventario::FCd_Produto},
                   {"QTD_CONFERIDA", &TItensInventario::FQtd_Conferida},
                   {"NO_PRODUTO", &TItensInventario::FDescricao},
                   {"CD_PRODUTO_ORIGINAL", &TItensInventario::FCd_Produto_Original},
                   {"DS_PLANO_CONTAS", &TItensInventario::FDsPlano_Contas},
                   {"ENDERECO", &TItensInventario::FDsEndereco},
                   {"DS_GRUPO", &TItensInventario::FDsGrupo},
                   {"NOME_FABRICANTE", &TItensInventario::FDsFabricante}},
        .array = &TInventario::FItensInventario,
    })},
};

}  // namespace

// The unnamed parameters, the date and operator in the header, are not read: every caller gets the
// same open inventories, limited only by the page that vTipo, vInicio and vFim describe.
std::optional<transfer::TListaInventario> GetListaInventario(ServerModule& module, std::string_view,
                                                             std::string_view,
                                                             std::string_view vTipo,
                                                             std::int32_t vInicio,
                                                             std::int32_t vFim) {
    // The page comes from the client's type and bounds unchanged, unlike the bar-code list, which
    // widens a window to every row; whatever list_of yields, including nullopt, is returned as it
    // is.
    return shared::list_of(&transfer::TListaInventario::FListaInventario, module, kInventarios, {},
                           shared::Page::of(vTipo, vInicio, vFim));
}

// Publishes the inventory list under the name "Inventario".
void bind_inventario(server::rpc::MethodTable& table) {
    // The same declaration drives this binding and GetListaInventario, so both read the same rows
    // and columns.
    shared::bind_list<GetListaInventario>(table, "Inventario", kInventarios);
}

}  // namespace dero::methods::inventory
