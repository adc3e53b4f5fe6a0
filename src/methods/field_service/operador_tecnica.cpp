// GetListaOperadorTecnica: the technicians a service order may be given to.

#include "methods/field_service/field_service.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::field_service {

namespace {

using transfer::TOperadorTecnica;

// Numbered in the order the database gives them: the list has no ORDER BY.
const shared::ListDeclaration<TOperadorTecnica> kTecnicos{
    .inner =
        " SELECT X.* FROM (SELECT O.CD_OPERADOR, O.NO_OPERADOR FROM OPERADOR O"
        " WHERE O.AO_MOBILE = 'S' AND O.APRO_SERVICO = 'S' AND O.AO_ATIVO = 'S') X ",
    .filter = " WHERE X.CD_OPERADOR IS NOT NULL",
    .fields = {{"CD_OPERADOR", &TOperadorTecnica::FCd_Operador},
               {"NO_OPERADOR", &TOperadorTecnica::FNo_Operador}},
    .count_field = &TOperadorTecnica::FQtd_Registro,
    .total_line = "Preparando para receber operador da técnica. Total: ",
    .row_line = shared::row_line("Obtendo Operador da técnica: ", "NO_OPERADOR"),
    .closing_line = "Operador - Processo Finalizado.",
};

}  // namespace

// The unnamed date and operator parameters are ignored, so every caller gets the same technicians.
// Only vTipo, vInicio and vFim choose the page.
std::optional<transfer::TListaOperadorTecnica> GetListaOperadorTecnica(
    ServerModule& module, std::string_view, std::string_view, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    // No binds are passed, since the technicians' query has no parameters. Without an ORDER BY,
    // the numbering follows the database's row order.
    return shared::list_of(&transfer::TListaOperadorTecnica::FListaOperadorTecnica, module,
                           kTecnicos, {}, shared::Page::of(vTipo, vInicio, vFim));
}

// Registers the list under "OperadorTecnica" with kTecnicos, the same declaration
// GetListaOperadorTecnica uses.
void bind_operador_tecnica(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaOperadorTecnica>(table, "OperadorTecnica", kTecnicos);
}

}  // namespace dero::methods::field_service
