// GetListaContratoProduto: the contract prices of an operator's customers.

#include <string>

#include "methods/catalogue/catalogue_lists.hpp"
#include "methods/catalogue/operator_catalogue.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::catalogue {

namespace {

using shared::ListDeclaration;
using transfer::TContratoProduto;

// One select per kind of item (product, service, product account, group)
// and kind of contract: the customer's own contract ('C') or the standard
// contract its customer row points at ('P').
struct ItemKind {
    // The one-letter code each select writes as its TIPO_ITEM column and also matches against
    // I.TIPO_ITEM, so a select only reads items of its own kind.
    const char* tipo_item;
    const char* table;  // "<TABLE> <alias>"
    const char* join;   // the item's join and filter
};

// Each of the four kinds is read from both contract tables, so statement() unions eight selects;
// the product and service joins are outer joins with NVL(P.ATIVO,'S'), so an item whose product or
// service row is missing still passes, while the group join is inner and needs a GRUPO row.
constexpr ItemKind kItemKinds[] = {
    {"P", "PRODUTO P", "TO_CHAR(I.CD_ITEM) = P.CD_PRODUTO(+) AND NVL(P.ATIVO, 'S') = 'S'"},
    {"S", "SERVICO P", "TO_CHAR(I.CD_ITEM) = TO_CHAR(P.CD_SERVICO(+)) AND NVL(P.ATIVO, 'S') = 'S'"},
    {"L", "PLANO_CONTAS_PRODUTO P", "I.CD_ITEM = P.CD_PLANO_CONTAS_PRODUTO(+)"},
    {"G", "GRUPO G", "I.CD_ITEM = G.CD_GRUPO"},
};

// The customers the operator serves from the handheld.
constexpr const char* kOperatorCustomers =
    " IN (SELECT C.CD_CLIENTE"
    "       FROM CATEGORIA_COTACAO_ORCAMENTO CC, CLIENTE_CATEGORIA_OPERADOR CO, OPERADOR O,"
    "            CLIENTE C"
    "      WHERE CC.CD_CATEGORIA = CO.CD_CATEGORIA"
    "        AND CO.CD_OPERADOR = O.CD_OPERADOR"
    "        AND CO.CD_CLIENTE = C.CD_CLIENTE"
    "        AND O.CD_OPERADOR = :CD_OPERADOR"
    "        AND CO.AO_MOBILE = 'S')";

// For kind "S" with standard false this reads ITENS_CONTRATO_CLIENTE I, SERVICO P and
// CONTRATO_CLIENTE C and yields TIPO_ITEM 'S', TIPO_CONTRATO 'C'. With standard true the customer
// comes from CLIENTE CL through its NREG_CONTRATO_PADRAO. Both forms keep contracts begun by today
// whose end is null or not before today.
std::string select_of(const ItemKind& kind, bool standard) {
    const std::string customer = standard ? "CL.CD_CLIENTE" : "C.CD_CLIENTE";
    // The eight output columns keep the same order in every select, which the UNION and the
    // positional ORDER BY in statement() depend on.
    std::string sql = std::string("SELECT '") + kind.tipo_item +
                      "' TIPO_ITEM, C.NREG, I.CD_ITEM, I.FORMA_VL, NVL(I.VALOR, 0) VALOR,"
                      " C.AO_PERMITE_ALTERACAO_PED, " +
                      customer + " CD_CLIENTE, '" + (standard ? "P" : "C") + "' TIPO_CONTRATO";
    sql += standard ? " FROM ITENS_CONTRATO_PADRAO I, " : " FROM ITENS_CONTRATO_CLIENTE I, ";
    sql += kind.table;
    sql += standard ? ", CONTRATO_PADRAO C, CLIENTE CL" : ", CONTRATO_CLIENTE C";
    sql += std::string(" WHERE I.TIPO_ITEM = '") + kind.tipo_item + "' AND " + kind.join +
           " AND I.CD_CONTRATO = C.NREG"
           " AND C.DATA_INI <= TRUNC(SYSDATE)"
           " AND NVL(C.DATA_FIM, TRUNC(SYSDATE)) >= TRUNC(SYSDATE)";
    if (standard)
        sql += " AND CL.NREG_CONTRATO_PADRAO = C.NREG";
    // kOperatorCustomers starts with " IN (", so appending it to the customer column limits rows
    // to the operator's mobile customers through the :CD_OPERADOR bind shared by all eight
    // selects.
    sql += " AND " + customer + kOperatorCustomers;
    return sql;
}

// Ordered by contract number as the handheld expects, then by every other
// column: a contract holds many items, and windows must not overlap.
std::string statement() {
    // Per kind, the customer contract comes first and then the standard one; " UNION " is put
    // before every select but the first.
    std::string sql;
    for (const ItemKind& kind : kItemKinds) {
        for (bool standard : {false, true}) {
            if (!sql.empty())
                sql += " UNION ";
            sql += select_of(kind, standard);
        }
    }
    // The positions are 2 NREG, 1 TIPO_ITEM, 3 CD_ITEM, 7 CD_CLIENTE, 8 TIPO_CONTRATO, 4 FORMA_VL,
    // 5 VALOR, 6 AO_PERMITE_ALTERACAO_PED, and the ORDER BY sorts the whole union; UNION also
    // drops identical rows.
    return sql + "  ORDER BY 2, 1, 3, 7, 8, 4, 5, 6 ";
}

// Built once at static initialization. CD_ITEM fills FCd_Produto for services, accounts and groups
// too, and only TIPO_ITEM tells them apart.
const ListDeclaration<TContratoProduto> kContratos{
    .inner = statement(),
    .filter = " WHERE X.TIPO_ITEM IS NOT NULL",
    .fields = {{"TIPO_ITEM", &TContratoProduto::FTipo_Item},
               {"NREG", &TContratoProduto::FNreg},
               {"CD_ITEM", &TContratoProduto::FCd_Produto},
               {"FORMA_VL", &TContratoProduto::FForma_Vl},
               {"VALOR", &TContratoProduto::FValor},
               {"AO_PERMITE_ALTERACAO_PED", &TContratoProduto::FAlteraValor},
               {"CD_CLIENTE", &TContratoProduto::FCd_Cliente},
               {"TIPO_CONTRATO", &TContratoProduto::FTp_Contrato}},
    .count_field = &TContratoProduto::FQtd_Registro,
    .total_line = "Preparando para receber contrato. Total: ",
    .row_line =
        [](const shared::Row& row) {
            return "Obtendo Contrato - Cliente: " + row.text("CD_CLIENTE") +
                   " - Item: " + row.text("CD_ITEM");
        },
    .closing_line = "Contratos - Processo Finalizado.",
};

}  // namespace

// The first string is ignored; operator_binds checks the operator code before any query and binds
// it as :CD_OPERADOR.
std::optional<transfer::TListaContratoProduto> GetListaContratoProduto(
    ServerModule& module, std::string_view, std::string_view vCd_Operador, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    return shared::list_of(&transfer::TListaContratoProduto::FListaContratoProduto, module,
                           kContratos, operator_binds(vCd_Operador),
                           shared::Page::of(vTipo, vInicio, vFim));
}

void bind_contrato_produto(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaContratoProduto>(table, "ContratoProduto", kContratos);
}

}  // namespace dero::methods::catalogue
