// GetListaDadosBasico: the server's date and the last day of the sync window
// (today plus QUANTIDADE_DIA_SINCRONISMO days).

#include "methods/lists/master_data_lists.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::lists {

namespace {

using transfer::TDadosBasico;

// Selecting from DUAL yields exactly one row, so paging is off and no count field is set. NVL
// turns a missing QUANTIDADE_DIA_SINCRONISMO into 0, making DATA_CONTROLE equal DATA. A value of 3
// puts it three days after today.
const shared::ListDeclaration<TDadosBasico> kDadosBasicos{
    .inner =
        " SELECT TO_CHAR(TO_DATE(SYSDATE,'DD/MM/RRRR')) DATA,         "
        "TO_CHAR(TO_DATE(SYSDATE + NVL(F_VERIFICA_PARAMETRO('QUANTIDADE_DIA_SINCRONISMO'),0) "
        ",'DD/MM/RRRR'),'DD/MM/RRRR') DATA_CONTROLE  FROM DUAL",
    .paging = shared::Paging::None,
    .fields = {{"DATA", &TDadosBasico::FData}, {"DATA_CONTROLE", &TDadosBasico::FDataControle}},
    .row_line = shared::fixed_line("Obtendo dados básico"),
    .closing_line = "Dados básicos - Processo Finalizado.",
};

}  // namespace

std::optional<transfer::TListaDadosBasico> GetListaDadosBasico(ServerModule& module,
                                                               std::string_view, std::string_view) {
    // Both string arguments are ignored, and Page::all asks for the whole single-row result.
    return shared::list_of(&transfer::TListaDadosBasico::FListaDadosBasico, module, kDadosBasicos,
                           {}, shared::Page::all());
}

void bind_dados_basico(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaDadosBasico>(table, "DadosBasico", kDadosBasicos);
}

}  // namespace dero::methods::lists
