// GetListaItemColetaReciclado: the recyclable items of the collections, by item
// code. It closes with the same line as the residue list.

#include "methods/collection/collection.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::collection {

namespace {

using transfer::TItemColetaReciclado;

// Eight columns are copied per row, among them the weight, its unit, the handheld status and the
// destruction flag. The filter drops items with no collection code. CD_ITEM_COLETA_RECICLADO is
// the column SincronizarColeta matches when it sets STATUS_MOBILE on a recyclable check.
const shared::ListDeclaration<TItemColetaReciclado> kList{
    .inner = "SELECT * FROM VITEM_COLETA_RECICLADO ORDER BY 1",
    .filter = " WHERE X.CD_COLETA IS NOT NULL",
    .fields = {{"CD_ITEM_COLETA_RECICLADO", &TItemColetaReciclado::FCd_Item_Coleta_Reciclado},
               {"CD_COLETA", &TItemColetaReciclado::FCd_Coleta},
               {"CD_PRODUTO", &TItemColetaReciclado::FCd_Produto},
               {"NO_PRODUTO", &TItemColetaReciclado::FNo_Produto},
               {"PESO", &TItemColetaReciclado::FPeso},
               {"DS_UNIDADE", &TItemColetaReciclado::FDs_Unidade},
               {"STATUS_MOBILE", &TItemColetaReciclado::FStatus_Mobile},
               {"AO_DESTRUICAO", &TItemColetaReciclado::FAo_Destruicao}},
    .count_field = &TItemColetaReciclado::FQtd_Registro,
    .total_line = "Preparando para receber produtos. Total: ",
    .row_line =
        [](const shared::Row& row) {
            // Logs the product and collection codes: product 10 of collection 5 gives "Obtendo
            // Reciclado: 10 - Coleta: 5".
            return "Obtendo Reciclado: " + row.text("CD_PRODUTO") +
                   " - Coleta: " + row.text("CD_COLETA");
        },
    .closing_line = "ItemColetaResiduo - Processo Finalizado.",
};

}  // namespace

// Ignores the date and operator and binds no value, so only the window varies between calls.
std::optional<transfer::TListaItemColetaReciclado> GetListaItemColetaReciclado(
    ServerModule& module, std::string_view, std::string_view, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    return shared::list_of(&transfer::TListaItemColetaReciclado::FListaItemColetaReciclado, module,
                           kList, {}, shared::Page::of(vTipo, vInicio, vFim));
}

void bind_item_coleta_reciclado(server::rpc::MethodTable& table) {
    // Publishes as ItemColetaReciclado.
    shared::bind_list<GetListaItemColetaReciclado>(table, "ItemColetaReciclado", kList);
}

}  // namespace dero::methods::collection
