// GetListaServico: the services the operator may sell, with the price of
// their index for the private-client insurer, limited to the indices
// assigned to the operator.

#include "methods/lists/master_data_lists.hpp"
#include "methods/lists/operator_code.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::lists {

namespace {

using transfer::TServico;

// Keeps only indices priced by the insurer named in PARAMETROS.CD_SEGURADORA_PARTICULAR and listed
// in INDICE_MOBILE for the operator. An index's price repeats on each of its services.
const shared::ListDeclaration<TServico> kServicos{
    .inner =
        " SELECT I.CD_INDICE, I.DS_INDICE, SE.CD_SERVICO, SE.DS_SERVICO, S.VALOR"
        "   FROM SEGURADORA_INDICE S"
        "  INNER JOIN INDICE I ON S.CD_INDICE = I.CD_INDICE"
        "  INNER JOIN SERVICO SE ON I.CD_INDICE = SE.CD_INDICE"
        "  WHERE S.CD_SEGURADORA = (SELECT CD_SEGURADORA_PARTICULAR FROM PARAMETROS)"
        "    AND S.CD_INDICE IN (SELECT IM.CD_INDICE FROM INDICE_MOBILE IM"
        "                         WHERE IM.CD_OPERADOR = :CD_OPERADOR)"
        "  ORDER BY I.DS_INDICE, SE.DS_SERVICO ",
    .filter = " WHERE X.CD_INDICE IS NOT NULL",
    .fields = {{"CD_INDICE", &TServico::FCd_Indice},
               {"DS_INDICE", &TServico::FDs_Indice},
               {"CD_SERVICO", &TServico::FCd_Servico},
               {"DS_SERVICO", &TServico::FDs_Servico},
               {"VALOR", &TServico::FValor}},
    .count_field = &TServico::FQtd_Registro,
    .total_line = "Preparando para receber serviços. Total: ",
    .row_line = shared::row_line("Obtendo serviço: ", "DS_SERVICO"),
    .closing_line = "Produto - Processo Finalizado.",
    .dashes = shared::kLongDashes,
};

}  // namespace

// The first string argument is ignored.
std::optional<transfer::TListaServico> GetListaServico(ServerModule& module, std::string_view,
                                                       std::string_view vCd_Operador,
                                                       std::string_view vTipo, std::int32_t vInicio,
                                                       std::int32_t vFim) {
    // Refuses a non-numeric operator code before the database sees it.
    check_operator_code(vCd_Operador);
    // :CD_OPERADOR is the only bind; the page comes from vTipo, vInicio and vFim.
    return shared::list_of(&transfer::TListaServico::FListaServico, module, kServicos,
                           {{"CD_OPERADOR", std::string(vCd_Operador)}},
                           shared::Page::of(vTipo, vInicio, vFim));
}

void bind_servico(server::rpc::MethodTable& table) {
    // Registers GetListaServico under "Servico", together with kServicos.
    shared::bind_list<GetListaServico>(table, "Servico", kServicos);
}

}  // namespace dero::methods::lists
