// GetListaStatusCancela: the reasons for cancelling a sale, by description.

#include <string>

#include "log/client_text.hpp"
#include "methods/lists/master_data_lists.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::lists {

namespace {

using transfer::TStatusCancela;

// SELECT * over the whole table, but only CD_MOTIVO and DS_MOTIVO are mapped. The filter drops
// rows without a code.
const shared::ListDeclaration<TStatusCancela> kStatusCancela{
    .inner = "SELECT *    FROM MOTIVO_CANCELAMENTO_VENDA   ORDER BY DS_MOTIVO  ",
    .filter = " WHERE X.CD_MOTIVO IS NOT NULL",
    .fields = {{"CD_MOTIVO", &TStatusCancela::FCd_Motivo},
               {"DS_MOTIVO", &TStatusCancela::FDs_Motivo}},
    .count_field = &TStatusCancela::FQtd_Registro,
    .total_line = "Preparando para receber status de cancelamento. Total: ",
    .row_line = shared::row_line("Obtendo status de cancelamento: ", "DS_MOTIVO"),
    .closing_line = "Status de cancelamento - Processo Finalizado.",
};

}  // namespace

std::optional<transfer::TListaStatusCancela> GetListaStatusCancela(
    ServerModule& module, std::string_view vData, std::string_view, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    // vData is only logged, passed through client_text; the second string argument is ignored.
    module.log("Inicializando status cancela - Data: " + log::client_text(vData));
    // The statement takes no binds; only the page window changes the result.
    return shared::list_of(&transfer::TListaStatusCancela::FListaStatusCancela, module,
                           kStatusCancela, {}, shared::Page::of(vTipo, vInicio, vFim));
}

void bind_status_cancela(server::rpc::MethodTable& table) {
    // Registers GetListaStatusCancela under "StatusCancela".
    shared::bind_list<GetListaStatusCancela>(table, "StatusCancela", kStatusCancela);
}

}  // namespace dero::methods::lists
