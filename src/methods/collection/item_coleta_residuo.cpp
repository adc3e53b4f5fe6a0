// GetListaItemColetaResiduo: the residue items of the collections, by item code.

#include "methods/collection/collection.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::collection {

namespace {

using transfer::TItemColetaResiduo;

// Six columns are copied per row: the item and collection codes, the residue code, the weight, the
// description and the handheld status. Items with no collection code are filtered out.
// CD_ITEM_COLETA_RESIDUO is the key SincronizarColeta matches to set STATUS_MOBILE on a residue
// check.
const shared::ListDeclaration<TItemColetaResiduo> kList{
    .inner = "SELECT * FROM VITEM_COLETA_RESIDUO ORDER BY 1",
    .filter = " WHERE X.CD_COLETA IS NOT NULL",
    .fields = {{"CD_ITEM_COLETA_RESIDUO", &TItemColetaResiduo::FCd_Item_Coleta_Residuo},
               {"CD_COLETA", &TItemColetaResiduo::FCd_Coleta},
               {"CD_RESIDUO", &TItemColetaResiduo::FCd_Residuo},
               {"PESO", &TItemColetaResiduo::FPeso},
               {"DESCRICAO", &TItemColetaResiduo::FDescricao},
               {"STATUS_MOBILE", &TItemColetaResiduo::FStatus_Mobile}},
    .count_field = &TItemColetaResiduo::FQtd_Registro,
    .total_line = "Preparando para receber residuo. Total: ",
    .row_line =
        [](const shared::Row& row) {
            // Unlike the recyclable list, this progress line names the residue by its description
            // rather than by a code.
            return "Obtendo Residuo: " + row.text("DESCRICAO") +
                   " - Coleta: " + row.text("CD_COLETA");
        },
    .closing_line = "ItemColetaResiduo - Processo Finalizado.",
};

}  // namespace

// The date and operator are ignored and no value is bound.
std::optional<transfer::TListaItemColetaResiduo> GetListaItemColetaResiduo(
    ServerModule& module, std::string_view, std::string_view, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    return shared::list_of(&transfer::TListaItemColetaResiduo::FListaItemColetaResiduo, module,
                           kList, {}, shared::Page::of(vTipo, vInicio, vFim));
}

void bind_item_coleta_residuo(server::rpc::MethodTable& table) {
    // Publishes as ItemColetaResiduo.
    shared::bind_list<GetListaItemColetaResiduo>(table, "ItemColetaResiduo", kList);
}

}  // namespace dero::methods::collection
