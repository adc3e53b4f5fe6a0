// GetListaEscalonado: the quantity steps of the prices of an operator's
// products.

#include <string>

#include "methods/catalogue/catalogue_lists.hpp"
#include "methods/catalogue/operator_catalogue.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::catalogue {

namespace {

using shared::ListDeclaration;
using transfer::TEscalonado;
using transfer::TEscalonadoItens;

// The steps of the products, selected by product. A step runs up to the
// next step's quantity minus one, the last one to 999999. The price is the
// product's with its margin reduced (TIPO_DESCONTO 'M') or with a discount
// on the sale price (other values), in the step's company; a step without
// one takes the default company of operator 1, whoever calls (the suite's
// sales package prices every handheld's steps for that company).
constexpr const char* kSteps =
    "SELECT PE.NREG CD_ESCALONADO, PE.CD_PRODUTO, PE.QUANTIDADE QTD_MINIMA,"
    "       NVL(LEAD(PE.QUANTIDADE - 1) OVER(PARTITION BY PE.CD_PRODUTO ORDER BY PE.QUANTIDADE),"
    "           '999999') QTD_MAXIMA,"
    "       CASE WHEN PE.TIPO_DESCONTO = 'M' THEN"
    "         NVL(PCK_VENDA.F_CALCULA_VENDA_PRODUTO(P.CD_PRODUTO,"
    "               (P.PC_MARGEM - (P.PC_MARGEM * PE.VL_PERCENTUAL / 100)), NULL,"
    "               V_ID => NVL(PE.ID, (SELECT ID FROM OPERADOR_EMPRESA"
    "                                   WHERE CD_OPERADOR = 1 AND PADRAO = 'S'))), 0)"
    "       ELSE"
    "         NVL(PCK_VENDA.F_CALCULA_VENDA_PRODUTO(P.CD_PRODUTO, P.PC_MARGEM, NULL,"
    "               V_ID => NVL(PE.ID, (SELECT ID FROM OPERADOR_EMPRESA"
    "                                   WHERE CD_OPERADOR = 1 AND PADRAO = 'S')),"
    "               V_VL_DESC_SOBRE_VL_VENDA => PE.VL_PERCENTUAL), 0)"
    "       END VL_VENDA_ESCALONADO"
    "  FROM PRODUTO_ESCALONADO PE, PRODUTO P"
    " WHERE P.CD_PRODUTO = PE.CD_PRODUTO"
    "   AND P.ATIVO = 'S'"
    "   AND P.CD_PRODUTO";

// One row per active product with steps in a group GRUPO_MOBILE grants the operator; GROUP BY
// keeps each product once. Its steps come from kSteps, which ends at P.CD_PRODUTO, keyed by
// CD_PRODUTO and ordered by quantity so they match the LEAD order: steps at 1, 10 and 50 arrive as
// 1–9, 10–49 and 50–999999.
const ListDeclaration<TEscalonado> kEscalonados{
    .inner =
        "SELECT PE.CD_PRODUTO"
        "  FROM PRODUTO_ESCALONADO PE, PRODUTO P, GRUPO_MOBILE G"
        " WHERE P.CD_PRODUTO = PE.CD_PRODUTO"
        "   AND P.CD_GRUPO = G.CD_GRUPO"
        "   AND P.ATIVO = 'S'"
        "   AND G.CD_OPERADOR = :CD_OPERADOR"
        " GROUP BY PE.CD_PRODUTO"
        " ORDER BY PE.CD_PRODUTO",
    .filter = " WHERE X.CD_PRODUTO IS NOT NULL",
    .fields = {{"CD_PRODUTO", &TEscalonado::FCd_Produto}},
    .count_field = &TEscalonado::FQtd_Registro,
    .total_line = "Preparando para receber escalonado. Total: ",
    .row_line = shared::row_line("Obtendo produto escalonado: ", "CD_PRODUTO"),
    .closing_line = "Produtos escalonados - Processo Finalizado.",
    .children = {shared::children<TEscalonado, TEscalonadoItens>({
        .statement = kSteps,
        .key = "CD_PRODUTO",
        .order_by = " ORDER BY PE.CD_PRODUTO, PE.QUANTIDADE, PE.NREG",
        .fields = {{"CD_ESCALONADO", &TEscalonadoItens::FCd_Escalonado},
                   {"QTD_MINIMA", &TEscalonadoItens::FQtd_Minima},
                   {"QTD_MAXIMA", &TEscalonadoItens::FQtd_Maxima},
                   {"VL_VENDA_ESCALONADO", &TEscalonadoItens::FValor}},
        .array = &TEscalonado::FEscalonadoItens,
    })},
};

// Both public methods share this one declaration and bind set and differ only in the ChildFetch
// mode they pass.
std::optional<transfer::TListaEscalonado> run(ServerModule& module, std::string_view vCd_Operador,
                                              std::string_view vTipo, std::int32_t vInicio,
                                              std::int32_t vFim, shared::ChildFetch fetch) {
    return shared::list_of(&transfer::TListaEscalonado::FListaEscalonado, module, kEscalonados,
                           operator_binds(vCd_Operador), shared::Page::of(vTipo, vInicio, vFim),
                           fetch);
}

}  // namespace

// The first string is ignored; the children are requested with ChildFetch::PerWindow.
std::optional<transfer::TListaEscalonado> GetListaEscalonado(ServerModule& module, std::string_view,
                                                             std::string_view vCd_Operador,
                                                             std::string_view vTipo,
                                                             std::int32_t vInicio,
                                                             std::int32_t vFim) {
    return run(module, vCd_Operador, vTipo, vInicio, vFim, shared::ChildFetch::PerWindow);
}

// Same list as GetListaEscalonado, but with ChildFetch::PerRow.
std::optional<transfer::TListaEscalonado> GetListaEscalonadoPorLinha(
    ServerModule& module, std::string_view, std::string_view vCd_Operador, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    return run(module, vCd_Operador, vTipo, vInicio, vFim, shared::ChildFetch::PerRow);
}

// Only GetListaEscalonado is registered here, under "Escalonado"; this function does not bind
// GetListaEscalonadoPorLinha.
void bind_escalonado(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaEscalonado>(table, "Escalonado", kEscalonados);
}

}  // namespace dero::methods::catalogue
