// GetListaPagamento: the payment forms and types the operator may offer, the
// per-customer ones (of the operator's customers and the walk-in
// customer) and the general ones, limited to the operator's default company
// and to forms that have not expired.

#include "methods/lists/master_data_lists.hpp"
#include "methods/lists/operator_code.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::lists {

namespace {

using transfer::TPagamento;

// :ID is the operator's default company; without one it is null, so that no
// payment type matches.
const shared::ListDeclaration<TPagamento> kPagamentos{
    .inner =
        "SELECT * FROM ( "
        "SELECT TO_CHAR(C.CD_CLIENTE) CD_CLIENTE, C.CD_FORMA_PAGTO, F.DESCRICAO DS_FORMA_PAGTO,"
        "       C.AO_OPERACAO_FORMA_PAGTO, T.CD_TIPO_PAGTO, TP.DS_TIPO_PAGTO"
        "  FROM CLIENTE_FORMA_PAGTO_RECUSADO C"
        " INNER JOIN FORMAS_DE_PAGAMENTO F ON F.CD_FORMA_PAGTO = C.CD_FORMA_PAGTO"
        " INNER JOIN CLIENTE CLI ON C.CD_CLIENTE = CLI.CD_CLIENTE"
        "  LEFT JOIN TIPO_PAGTO_CLIENTE T"
        "         ON ((C.CD_CLIENTE = T.CD_CLIENTE) AND (F.CD_FORMA_PAGTO = T.CD_FORMA_PAGTO))"
        "  LEFT JOIN TIPO_DE_PAGAMENTO TP ON T.CD_TIPO_PAGTO = TP.CD_TIPO_PAGTO"
        " WHERE C.CD_CLIENTE IN (SELECT C.CD_CLIENTE"
        "                          FROM CATEGORIA_COTACAO_ORCAMENTO CC,"
        "                               CLIENTE_CATEGORIA_OPERADOR CO, OPERADOR O, CLIENTE C"
        "                         WHERE CC.CD_CATEGORIA = CO.CD_CATEGORIA"
        "                           AND CO.CD_OPERADOR = O.CD_OPERADOR"
        "                           AND CO.CD_CLIENTE = C.CD_CLIENTE"
        "                           AND O.CD_OPERADOR = :CD_OPERADOR"
        "                           AND CO.AO_MOBILE = 'S'"
        "                         UNION"
        "                        SELECT TO_NUMBER(NVL(F_VERIFICA_PARAMETRO("
        "                                   'COD_CLIENTE_CONSUMIDOR'),0)) FROM DUAL)"
        "   AND NVL(TP.ID,:ID) = :ID"
        "   AND TRUNC(NVL(F.DT_VENCIMENTO,SYSDATE+1)) >= TRUNC(SYSDATE)"
        " UNION "
        "SELECT '' CD_CLIENTE, FP.CD_FORMA_PAGTO, FP.DESCRICAO DS_FORMA_PAGTO,"
        "       '' AO_OPERACAO_FORMA_PAGTO, TP.CD_TIPO_PAGTO, TP.DS_TIPO_PAGTO"
        "  FROM FORMAS_DE_PAGAMENTO_TIPO F, FORMAS_DE_PAGAMENTO FP, TIPO_DE_PAGAMENTO TP"
        " WHERE F.CD_FORMA_PAGTO = FP.CD_FORMA_PAGTO"
        "   AND F.CD_TIPO_PAGTO = TP.CD_TIPO_PAGTO"
        "   AND NVL(TP.ID,:ID) = :ID"
        "   AND TRUNC(NVL(FP.DT_VENCIMENTO,SYSDATE+1)) >= TRUNC(SYSDATE)"
        " ORDER BY 3, 6 )X ",
    .filter = " WHERE X.DS_FORMA_PAGTO IS NOT NULL",
    .fields = {{"CD_CLIENTE", &TPagamento::FCd_Cliente},
               {"CD_FORMA_PAGTO", &TPagamento::FCd_Forma_Pagto},
               {"DS_FORMA_PAGTO", &TPagamento::FDs_Forma_Pagto},
               {"AO_OPERACAO_FORMA_PAGTO", &TPagamento::FAo_Operacao_Forma_Pagto},
               {"CD_TIPO_PAGTO", &TPagamento::FCd_Tipo_Pagto},
               {"DS_TIPO_PAGTO", &TPagamento::FDs_Tipo_Pagto}},
    .count_field = &TPagamento::FQtd_Registro,
    .total_line = "Preparando para receber pagamento. Total: ",
    .row_line =
        [](const shared::Row& row) {
            // For general payment forms the customer part is whatever the row holds for the ''
            // CD_CLIENTE of the second branch.
            return "Obtendo Pagamento - Cliente: " + row.text("CD_CLIENTE") +
                   " - Forma: " + row.text("DS_FORMA_PAGTO") +
                   " - Tipo: " + row.text("DS_TIPO_PAGTO");
        },
    .closing_line = "Pagamentos - Processo Finalizado.",
};

}  // namespace

// The first string argument is ignored. The operator code is checked, its default company looked
// up, and kPagamentos run with both binds and the page window.
std::optional<transfer::TListaPagamento> GetListaPagamento(ServerModule& module, std::string_view,
                                                           std::string_view vCd_Operador,
                                                           std::string_view vTipo,
                                                           std::int32_t vInicio,
                                                           std::int32_t vFim) {
    // Runs before either query, so a non-numeric code fails as BadArgument and not as a conversion
    // error inside the database.
    check_operator_code(vCd_Operador);
    const std::string operador(vCd_Operador);
    // The company goes on as the database gave it (null when there is none),
    // so that it compares with TP.ID as a number.
    db::Value empresa;
    // Only the company marked PADRAO = 'S' counts. If several rows match, the first one returned
    // is used.
    const auto rows = module.connection().query(
        "SELECT ID FROM OPERADOR_EMPRESA WHERE CD_OPERADOR = :CD_OPERADOR AND PADRAO = 'S' ",
        {{"CD_OPERADOR", operador}});
    // With company 3, a customer form without a TIPO_PAGTO_CLIENTE row gives NVL(NULL,3) = 3 and
    // is kept, while a type of company 5 is dropped. With a null :ID the comparison is never true,
    // so the list comes back empty.
    if (!rows.empty())
        empresa = rows.at(0, "ID");
    // The single "ID" bind fills all four :ID placeholders in both branches of the union.
    return shared::list_of(&transfer::TListaPagamento::FListaPagamento, module, kPagamentos,
                           {{"CD_OPERADOR", operador}, {"ID", empresa}},
                           shared::Page::of(vTipo, vInicio, vFim));
}

void bind_pagamento(server::rpc::MethodTable& table) {
    // Registers GetListaPagamento under "Pagamento", together with the declaration it lists.
    shared::bind_list<GetListaPagamento>(table, "Pagamento", kPagamentos);
}

}  // namespace dero::methods::lists
