// GetListaOperador: the active operators who may log in on a handheld, with
// their password as the database's CRIPT gives it and their main stock.

#include "methods/lists/master_data_lists.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::lists {

namespace {

using transfer::TOperador;

// The inner X keeps active mobile operators, with the price table falling back to the
// TAB_PRECO_UTIL parameter through NVL. The outer subquery picks a stock marked principal whose
// company is the operator's default. ROWNUM = 1 takes one when several match, and NVL gives 0 when
// none does.
const shared::ListDeclaration<TOperador> kOperadores{
    .inner =
        "SELECT X.*,"
        "       NVL((SELECT OE.CD_ESTOQUE"
        "              FROM OPERADOR_ESTOQUE OE"
        "             INNER JOIN ESTOQUE E ON OE.CD_ESTOQUE = E.CD_ESTOQUE"
        "             INNER JOIN OPERADOR_EMPRESA OEMP ON E.ID = OEMP.ID"
        "                    AND OEMP.CD_OPERADOR = OE.CD_OPERADOR"
        "             WHERE OE.CD_OPERADOR = X.CD_OPERADOR"
        "               AND OE.AO_PRINCIPAL = 'S'"
        "               AND OEMP.PADRAO = 'S'"
        "               AND ROWNUM = 1), 0) CD_ESTOQUE"
        "  FROM (SELECT O.CD_OPERADOR, O.NO_OPERADOR, CRIPT(O.SENHA, 'PLOVAK-UNTEH') SENHA,"
        "               O.SUPERVISAO, O.NIVEL_APROVACAO, O.CD_CATEGORIA,"
        "               O.AO_LIBERA_REL_COMISSAO,"
        "               NVL(O.TAB_PRECO_UTIL, F_VERIFICA_PARAMETRO('TAB_PRECO_UTIL')) "
        "TAB_PRECO_UTIL,"
        "               O.AO_MOBILE_ORDEM_SEQUENCIAL"
        "          FROM OPERADOR O"
        "         WHERE O.AO_MOBILE = 'S'"
        "           AND O.AO_ATIVO = 'S') X",
    .filter = " WHERE X.CD_OPERADOR IS NOT NULL",
    .fields = {{"CD_OPERADOR", &TOperador::FCd_Operador},
               {"NO_OPERADOR", &TOperador::FNo_Operador},
               {"SENHA", &TOperador::FSenha},
               {"SUPERVISAO", &TOperador::FSupervisao},
               {"NIVEL_APROVACAO", &TOperador::FNivel_Aprovacao},
               {"CD_CATEGORIA", &TOperador::FCd_Categoria},
               {"TAB_PRECO_UTIL", &TOperador::FTabela_Preco},
               {"CD_ESTOQUE", &TOperador::FCd_Estoque},
               {"AO_LIBERA_REL_COMISSAO", &TOperador::FAo_Libera_Rel_Comissao},
               {"AO_MOBILE_ORDEM_SEQUENCIAL", &TOperador::FAo_Ordem_Sequencial}},
    .count_field = &TOperador::FQtd_Registro,
    .total_line = "Preparando para receber operador. Total: ",
    .row_line = shared::row_line("Obtendo Operador: ", "NO_OPERADOR"),
    .closing_line = "Operador - Processo Finalizado.",
};

}  // namespace

std::optional<transfer::TListaOperador> GetListaOperador(ServerModule& module, std::string_view,
                                                         std::string_view, std::string_view vTipo,
                                                         std::int32_t vInicio, std::int32_t vFim) {
    // The page is built once and reused both to decide on the flag and for list_of, so the two
    // always agree.
    const auto page = shared::Page::of(vTipo, vInicio, vFim);
    // Only windows carry the environmental-management flag.
    std::string ambiental;
    // The parameter query runs only in Window mode. In other modes FAo_Ambiental keeps whatever
    // value the transfer type starts with.
    if (page.mode == shared::Page::Mode::Window) {
        const auto rows = module.connection().query(
            "SELECT F_VERIFICA_PARAMETRO('AO_UTILIZA_GESTAO_AMBIENTAL') AO_AMBIENTAL FROM DUAL");
        // If the query returns no row, ambiental stays empty and every operator in the window
        // receives that empty text.
        if (!rows.empty())
            ambiental = rows.text(0, "AO_AMBIENTAL");
    }
    auto list =
        shared::list_of(&transfer::TListaOperador::FListaOperador, module, kOperadores, {}, page);
    // A nullopt list is returned untouched. Otherwise the same flag is copied onto every operator
    // of the window.
    if (list && page.mode == shared::Page::Mode::Window) {
        for (auto& operador : list->FListaOperador)
            operador.FAo_Ambiental = ambiental;
    }
    return list;
}

void bind_operador(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaOperador>(table, "Operador", kOperadores);
}

}  // namespace dero::methods::lists
