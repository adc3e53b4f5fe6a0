// GetListaModulo: every pair of an active mobile operator and a mobile
// module, with "S" where the operator may use the module.

#include "methods/lists/master_data_lists.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::lists {

namespace {

using transfer::TModulo;

// OPERADOR and MODULO_MOBILE are joined with no condition between them, giving every active mobile
// operator paired with every module. Three operators and four modules give twelve rows. ACESSO is
// 'S' when at least one OPERADOR_MODULO_MOBILE row links the pair. Rows sort by operator name,
// then module description.
const shared::ListDeclaration<TModulo> kModulos{
    .inner =
        "SELECT M.CD_MODULO_MOBILE CD_MODULO, O.CD_OPERADOR, O.NO_OPERADOR, M.DESCRICAO,"
        "       CASE WHEN (SELECT COUNT(*) FROM OPERADOR_MODULO_MOBILE OM"
        "                   WHERE OM.CD_MODULO_MOBILE = M.CD_MODULO_MOBILE"
        "                     AND OM.CD_OPERADOR = O.CD_OPERADOR) > 0"
        "            THEN 'S' ELSE 'N' END ACESSO"
        "  FROM OPERADOR O, MODULO_MOBILE M"
        " WHERE O.AO_MOBILE = 'S'"
        "   AND O.AO_ATIVO = 'S'"
        " ORDER BY O.NO_OPERADOR, M.DESCRICAO ",
    .filter = " WHERE X.CD_MODULO IS NOT NULL",
    .fields = {{"CD_MODULO", &TModulo::FCd_Modulo},
               {"DESCRICAO", &TModulo::FDescricao},
               {"ACESSO", &TModulo::FAcesso},
               {"CD_OPERADOR", &TModulo::FCd_Operador}},
    .count_field = &TModulo::FQtd_Registro,
    .opened_line = "ListaModulo - Query aberta",
    .total_line = "Preparando para receber módulos. Total: ",
    .row_line = shared::row_line("Obtendo Módulo: ", "DESCRICAO"),
    .closing_line = "Módulos - Processo Finalizado.",
};

}  // namespace

// vData and vCd_Operador are ignored, so every caller receives all operators' pairs, not just
// their own.
std::optional<transfer::TListaModulo> GetListaModulo(ServerModule& module, std::string_view,
                                                     std::string_view, std::string_view vTipo,
                                                     std::int32_t vInicio, std::int32_t vFim) {
    // Logged before list_of, which then logs opened_line, the total and each row.
    module.log("ListaModulo - Criando Querys");
    return shared::list_of(&transfer::TListaModulo::FListaModulo, module, kModulos, {},
                           shared::Page::of(vTipo, vInicio, vFim));
}

void bind_modulo(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaModulo>(table, "Modulo", kModulos);
}

}  // namespace dero::methods::lists
