// GetListaTabela_Preco: the price-table groups an operator may apply today.
//
// Which rows an operator sees depends on its OPERADOR row:
//  - SUPERVISAO 'N' or null: only rows not reserved to supervisors;
//  - any other SUPERVISAO: the rows up to its NIVEL_APROVACAO (null is 0);
//  - only rows of its customer category CD_CATEGORIA.
// An operator that OPERADOR does not hold has no category, so its list is
// empty (count 0) like that of any operator whose category has no table.

#include <string>

#include "log/client_text.hpp"
#include "methods/catalogue/catalogue_lists.hpp"
#include "methods/catalogue/operator_catalogue.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"
#include "regional/date_time.hpp"

namespace dero::methods::catalogue {

namespace {

using shared::ListDeclaration;
using transfer::TTabela_Preco;

// Valid today (an open end counts as today plus 360 days), for invoices,
// then the approval condition, the category and the system switch. Several
// groups may share a table item: the row number keeps windows apart.
std::string statement(const char* approval) {
    return std::string(
               "SELECT S.CD_TABELA_ITEM COD_TABELA, S.AO_VL_CUSTO, S.LUCRO_PRODUTO,"
               "       S.NREG_ITENS, S.CD_TABELA_VENDAS, S.CD_GRUPO, S.CD_CATEGORIA,"
               "       S.SUPERVISAO, S.NIVEL_APROVACAO, S.COR"
               "  FROM V_TABELA_PRECOS S"
               " WHERE :HOJE BETWEEN VIGENCIA_INI AND NVL(VIGENCIA_FIM, SYSDATE + 360) "
               "   AND S.AO_NFISCAL LIKE 'S%' ") +
           approval +
           " AND S.CD_CATEGORIA = :CD_CATEGORIA"
           " AND NVL(F_VERIFICA_PARAMETRO('AO_UTILIZA_TABELA_PRECO'),'N') = 'S' "
           " ORDER BY S.CD_TABELA_ITEM, S.NREG_ITENS ";
}

ListDeclaration<TTabela_Preco> declaration(const char* approval) {
    return {
        .inner = statement(approval),
        .filter = " WHERE X.CD_GRUPO IS NOT NULL",
        .fields = {{"AO_VL_CUSTO", &TTabela_Preco::FAo_Vl_Custo},
                   {"LUCRO_PRODUTO", &TTabela_Preco::FLucro_Produto},
                   {"NREG_ITENS", &TTabela_Preco::FNreg_Itens},
                   {"COD_TABELA", &TTabela_Preco::FCd_Tabela},
                   {"CD_GRUPO", &TTabela_Preco::FCd_Grupo},
                   {"CD_CATEGORIA", &TTabela_Preco::FCd_Categoria},
                   {"SUPERVISAO", &TTabela_Preco::FSupervisao},
                   {"NIVEL_APROVACAO", &TTabela_Preco::FNivel_Aprovacao},
                   {"COR", &TTabela_Preco::FCor}},
        .count_field = &TTabela_Preco::FQtd_Registro,
        .total_line = "Preparando para receber tabela de preço. Total: ",
        .row_line = shared::row_line("Obtendo tabela de preço: ", "COD_TABELA"),
        .closing_line = "Tabela de preço - Processo Finalizado.",
    };
}

const ListDeclaration<TTabela_Preco> kVendedor = declaration(" AND NVL(S.SUPERVISAO,'N') = 'N'");
const ListDeclaration<TTabela_Preco> kSupervisor =
    declaration(" AND NVL(S.NIVEL_APROVACAO, 0) <= :NIVEL_APROVACAO");

}  // namespace

std::optional<transfer::TListaTabela_Preco> GetListaTabela_Preco(
    ServerModule& module, std::string_view vData, std::string_view vCd_Operador,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim) {
    db::Binds binds = operator_binds(vCd_Operador);
    module.log("Inicializando tabela preço - Data: " + log::client_text(vData));

    const auto operador = module.connection().query(
        "SELECT SUPERVISAO, NIVEL_APROVACAO, CD_CATEGORIA FROM OPERADOR"
        " WHERE CD_OPERADOR = :CD_OPERADOR",
        binds);
    db::Value categoria;  // null: no row is listed
    bool supervisor = false;
    db::Value nivel(std::int64_t{0});
    if (!operador.empty()) {
        categoria = operador.at(0, "CD_CATEGORIA");
        const db::Value& supervisao = operador.at(0, "SUPERVISAO");
        supervisor = !supervisao.is_null() && supervisao.to_text() != "N";
        if (!operador.at(0, "NIVEL_APROVACAO").is_null())
            nivel = operador.at(0, "NIVEL_APROVACAO");
    }

    const DateTime now = DateTime::now();
    binds.clear();
    binds.push_back({"HOJE", db::Value(DateTime::date(now.year, now.month, now.day))});
    binds.push_back({"CD_CATEGORIA", categoria});
    if (supervisor)
        binds.push_back({"NIVEL_APROVACAO", nivel});
    return shared::list_of(&transfer::TListaTabela_Preco::FListaTabela_Preco, module,
                           supervisor ? kSupervisor : kVendedor, std::move(binds),
                           shared::Page::of(vTipo, vInicio, vFim));
}

void bind_tabela_preco(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaTabela_Preco>(table, "Tabela_Preco", kVendedor);
}

}  // namespace dero::methods::catalogue
