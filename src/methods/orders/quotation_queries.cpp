/*
 * Builds a quotation for its printed report from three statements that all bind the quotation
 * number as :COD. They are the header row joined to its customer, address, payment form and type
 * and company; the aggregate of the proposal's pieces; and the lines of V_PECAS_COTACAO.
 * read_quotation runs them in that order and throws before the others run when the header is
 * missing, and proposal_sums can also be called on its own. Null sums become zero, while null
 * freight, discount and line numbers stay empty optionals.
 */
#include "methods/orders/quotation_queries.hpp"

#include <string>

#include "errors/error_kind.hpp"

namespace dero::methods::orders {

namespace {

// The pieces of the proposal's total. R(x) is PCK_UTILITARIOS.F_ROUND_ABNT(x, 2, 'S').
// The inner query has one row per product line that counts, with its amount
// and its taxes; a composite product ('C') takes its taxes from its component
// rows. A free-zone exemption counts only where the line's flag is 'S'.
constexpr const char* kSumsSql =
    "SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(L.LIQUIDO), 2, 'S') PECAS_ACRES, "
    "PCK_UTILITARIOS.F_ROUND_ABNT(SUM(L.ICMS_SUB), 2, 'S') VL_ICMS_SUB, "
    "PCK_UTILITARIOS.F_ROUND_ABNT(SUM(L.IPI), 2, 'S') VL_IPI, "
    "PCK_UTILITARIOS.F_ROUND_ABNT(SUM(L.ICMS_ZF), 2, 'S') VL_ICMS_ZF, "
    "PCK_UTILITARIOS.F_ROUND_ABNT(SUM(L.PIS_ZF), 2, 'S') VL_PIS_ZF, "
    "PCK_UTILITARIOS.F_ROUND_ABNT(SUM(L.COFINS_ZF), 2, 'S') VL_COFINS_ZF, "
    "(SELECT SUM(NVL(SC.VL_TOTAL, 0) - NVL(SC.VL_DESCONTO, 0)) FROM SERVICOS_COTACAO SC "
    " WHERE SC.CD_COTACAO = :COD AND SC.ITEM_REJEITADO = 'N') SERVICOS "
    "FROM (SELECT PCK_UTILITARIOS.F_ROUND_ABNT("
    "              DECODE(NVL(PC.VL_INFO_AGENCIAMENTO, 0), 0, NVL(PC.VL_UNITARIO, 0), "
    "                     PC.VL_INFO_AGENCIAMENTO) * NVL(PC.QUANTIDADE, 0) "
    "              + NVL(PC.VL_ACRESCIMO, 0), 2, 'S') "
    "            - PCK_UTILITARIOS.F_ROUND_ABNT(NVL(PC.VL_DESCONTO, 0), 2, 'S') LIQUIDO, "
    "            CASE WHEN PT.TIPO_COMPOSICAO = 'C' THEN "
    "              (SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(I.VL_ICMS_SUB, 0)), 2, 'S') "
    "                 FROM ITENS_VENDA_COMPOSTO I "
    "                WHERE I.TIPO_VENDA = 'COT' AND I.NREG_PECAS = PC.NREG) "
    "            ELSE NVL(PC.VL_ICMS_SUB, 0) END ICMS_SUB, "
    "            CASE WHEN PT.TIPO_COMPOSICAO = 'C' THEN "
    "              (SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(I.VL_IPI, 0)), 2, 'S') "
    "                 FROM ITENS_VENDA_COMPOSTO I "
    "                WHERE I.TIPO_VENDA = 'COT' AND I.NREG_PECAS = PC.NREG) "
    "            ELSE NVL(PC.VL_IPI, 0) END IPI, "
    "            CASE WHEN PC.AO_ICMS_ZF <> 'S' OR PC.AO_ICMS_ZF IS NULL THEN 0 "
    "                 WHEN PT.TIPO_COMPOSICAO = 'C' THEN "
    "              (SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(I.VL_ICMS), 2, 'S') "
    "                 FROM ITENS_VENDA_COMPOSTO I "
    "                WHERE I.TIPO_VENDA = 'COT' AND I.NREG_PECAS = PC.NREG) "
    "            ELSE NVL(PC.VL_ICMS, 0) END ICMS_ZF, "
    "            CASE WHEN PC.AO_PIS_ZF <> 'S' OR PC.AO_PIS_ZF IS NULL THEN 0 "
    "                 WHEN PT.TIPO_COMPOSICAO = 'C' THEN "
    "              (SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(I.VL_PIS), 2, 'S') "
    "                 FROM ITENS_VENDA_COMPOSTO I "
    "                WHERE I.TIPO_VENDA = 'COT' AND I.NREG_PECAS = PC.NREG) "
    "            ELSE NVL(PC.VL_PIS, 0) END PIS_ZF, "
    "            CASE WHEN PC.AO_COFINS_ZF <> 'S' OR PC.AO_COFINS_ZF IS NULL THEN 0 "
    "                 WHEN PT.TIPO_COMPOSICAO = 'C' THEN "
    "              (SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(I.VL_COFINS), 2, 'S') "
    "                 FROM ITENS_VENDA_COMPOSTO I "
    "                WHERE I.TIPO_VENDA = 'COT' AND I.NREG_PECAS = PC.NREG) "
    "            ELSE NVL(PC.VL_COFINS, 0) END COFINS_ZF "
    "        FROM PECAS_COTACAO PC, PRODUTO PT "
    "       WHERE PC.CD_PRODUTO = PT.CD_PRODUTO AND PC.CD_COTACAO = :COD "
    "         AND PC.ITEM_REJEITADO = 'N') L";

// All six tables are inner-joined, and the address must also belong to the quotation's customer,
// so a quotation lacking any of these yields no row; read_quotation turns that into its error.
constexpr const char* kHeaderSql =
    "SELECT C.CD_COTACAO, C.CD_FORMA_PAGTO, FP.DESCRICAO, C.CD_TIPO_PAGTO, TP.DS_TIPO_PAGTO, "
    "C.CD_CLIENTE, C.DT_COTACAO, C.NREG_ENDERECO_CLI, "
    "CL.NO_CLIENTE || ' ' || CL.SOBRENOME NOME_CLIENTE, CL.RG, CL.CPF, CL.EMAIL, CL.TELEFONE, "
    "CL.CELULAR, E.DS_ENDERECO, E.NR_ENDERECO, E.BAIRRO, E.CIDADE, E.ESTADO, "
    "C.VL_TOTAL_PECAS, C.VL_TOTAL_LIQUIDO, C.VL_FRETE, C.VL_TOTAL_DESCONTO, "
    "C.VL_TOTAL_PRODUTO_ACRESCIMO, EMP.NOME_EMPRESA, "
    "EMP.ENDERECO_EMPRESA || ' - ' || EMP.BAIRRO_EMPRESA || ' - ' || EMP.CIDADE_EMPRESA || ' /' "
    "|| EMP.ESTADO_EMPRESA ENDERECO_EMPRESA, "
    "EMP.TELEFONE_EMPRESA || ' - CNPJ: ' || EMP.CGC_EMPRESA DADOS_EMPRESA, EMP.LOGOTIPO "
    "FROM COTACAO C, CLIENTE CL, ENDERECO E, FORMAS_DE_PAGAMENTO FP, TIPO_DE_PAGAMENTO TP, "
    "EMPRESA EMP "
    "WHERE C.CD_CLIENTE = CL.CD_CLIENTE AND C.NREG_ENDERECO_CLI = E.NREG "
    "AND C.CD_FORMA_PAGTO = FP.CD_FORMA_PAGTO AND C.CD_TIPO_PAGTO = TP.CD_TIPO_PAGTO "
    "AND CL.CD_CLIENTE = E.CD_CLIENTE AND C.ID = EMP.ID AND C.CD_COTACAO = :COD";

// Lines come back in CD_SEQUENCIA order and are pushed in that order, so the report prints them as
// sequenced.
constexpr const char* kLinesSql =
    "SELECT * FROM V_PECAS_COTACAO WHERE CD_COTACAO = :COD ORDER BY CD_SEQUENCIA";

// Reads only row 0: the sums statement aggregates without GROUP BY, so it yields one row, whose
// SUMs are null when no line or service counts; those nulls become 0.
double zero_if_null(const db::ResultSet& rs, std::string_view column) {
    const db::Value& v = rs.at(0, column);
    return v.is_null() ? 0.0 : v.as_number();
}

// Unlike zero_if_null, this keeps null apart from zero, so a header or line value that is absent
// stays empty rather than printing as 0.
std::optional<double> number(const db::ResultSet& rs, std::size_t row, std::string_view column) {
    const db::Value& v = rs.at(row, column);
    if (v.is_null())
        return std::nullopt;
    return v.as_number();
}

// Each of the three statements names its placeholder COD (the sums statement twice), so this one
// bind list serves them all.
db::Binds cod(std::int32_t cd_cotacao) {
    return {{"COD", db::Value(cd_cotacao)}};
}

}  // namespace

ProposalSums proposal_sums(db::Connection& connection, std::int32_t cd_cotacao) {
    const db::ResultSet rs = connection.query(kSumsSql, cod(cd_cotacao));
    ProposalSums sums;
    // This is a guard only; with no row every piece keeps its default 0 and total() is 0.
    if (rs.empty())
        return sums;
    sums.pecas_acres = zero_if_null(rs, "PECAS_ACRES");
    sums.servicos = zero_if_null(rs, "SERVICOS");
    sums.icms_sub = zero_if_null(rs, "VL_ICMS_SUB");
    sums.ipi = zero_if_null(rs, "VL_IPI");
    sums.icms_zf = zero_if_null(rs, "VL_ICMS_ZF");
    sums.pis_zf = zero_if_null(rs, "VL_PIS_ZF");
    sums.cofins_zf = zero_if_null(rs, "VL_COFINS_ZF");
    return sums;
}

reports::Quotation read_quotation(db::Connection& connection, std::int32_t cd_cotacao) {
    const db::ResultSet head = connection.query(kHeaderSql, cod(cd_cotacao));
    // Nothing further is read when the header is missing; the message lists every join that can
    // drop the row, since the query cannot tell which one did.
    if (head.empty()) {
        throw Error(ErrorKind::BadArgument,
                    "Cotação " + std::to_string(cd_cotacao) +
                        " não encontrada (ou sem cliente, endereço, forma ou tipo de pagamento "
                        "ou empresa)");
    }
    reports::Quotation q;
    auto& h = q.header;
    // CD_COTACAO is the key matched against the bound number, so it is read as an integer without
    // a null check.
    h.cd_cotacao = head.at(0, "CD_COTACAO").as_integer();
    // A null date leaves dt_cotacao at its default instead of failing the conversion.
    if (const db::Value& d = head.at(0, "DT_COTACAO"); !d.is_null())
        h.dt_cotacao = d.as_date_time();
    auto text = [&head](std::string_view column) { return head.text(0, column); };
    h.descricao = text("DESCRICAO");
    h.ds_tipo_pagto = text("DS_TIPO_PAGTO");
    h.nome_cliente = text("NOME_CLIENTE");
    h.rg = text("RG");
    h.cpf = text("CPF");
    h.email = text("EMAIL");
    h.telefone = text("TELEFONE");
    h.celular = text("CELULAR");
    h.ds_endereco = text("DS_ENDERECO");
    h.nr_endereco = text("NR_ENDERECO");
    h.bairro = text("BAIRRO");
    h.cidade = text("CIDADE");
    h.estado = text("ESTADO");
    h.nome_empresa = text("NOME_EMPRESA");
    h.endereco_empresa = text("ENDERECO_EMPRESA");
    h.dados_empresa = text("DADOS_EMPRESA");
    // The logo is taken only when the column holds binary data; a null or any other type leaves
    // logotipo unset.
    if (const db::Value& logo = head.at(0, "LOGOTIPO"); logo.type() == db::Type::Binary)
        h.logotipo = logo.blob_ref();
    h.vl_frete = number(head, 0, "VL_FRETE");
    h.vl_total_desconto = number(head, 0, "VL_TOTAL_DESCONTO");
    // The total comes from the separate sums statement, not from the header's stored VL_TOTAL
    // columns. For example, pieces 100, services 20, ICMS substitution 5, IPI 3 and free-zone ICMS
    // 7, PIS 1 and COFINS 2 give 100 + 20 + 5 + 3 - 7 - 1 - 2 = 118.
    h.valor_total_proposta = proposal_sums(connection, cd_cotacao).total();

    const db::ResultSet lines = connection.query(kLinesSql, cod(cd_cotacao));
    // A quotation with no lines is still returned, with an empty line list; reserve only avoids
    // regrowth.
    q.lines.reserve(lines.size());
    for (std::size_t r = 0; r < lines.size(); ++r) {
        reports::QuotationLine line;
        line.cd_produto = lines.text(r, "CD_PRODUTO");
        line.cd_produto_original = lines.text(r, "CD_PRODUTO_ORIGINAL");
        line.no_produto = lines.text(r, "NO_PRODUTO");
        line.quantidade = number(lines, r, "QUANTIDADE");
        line.vl_unitario_acres = number(lines, r, "VL_UNITARIO_ACRES");
        line.vl_total_liquido = number(lines, r, "VL_TOTAL_LIQUIDO");
        line.vl_ipi = number(lines, r, "VL_IPI");
        line.vl_icms_sub = number(lines, r, "VL_ICMS_SUB");
        q.lines.push_back(std::move(line));
    }
    return q;
}

}  // namespace dero::methods::orders
