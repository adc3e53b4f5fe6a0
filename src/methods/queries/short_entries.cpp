// The short entries of the catalogue: collection schedule, free query, tax
// total of a quotation, inventories, restaurant tabs and the cover charge.

#include "methods/queries/named_query.hpp"
#include "methods/shared/small_routines.hpp"

namespace dero::methods::queries {

namespace {

// Collection schedule rows of type S. The trailing space lets appended client SQL such as "AND
// ..." follow directly.
void agenda_residuo(ServerModule&, const QueryArguments&, Statement& s) {
    s << "SELECT * FROM V_AGENDAMENTO_MOBILE WHERE TIPO = 'S' ";
}

// The same view restricted to type R, with the same trailing space.
void agenda_reciclado(ServerModule&, const QueryArguments&, Statement& s) {
    s << "SELECT * FROM V_AGENDAMENTO_MOBILE WHERE TIPO = 'R' ";
}

// info1 is taken whole as client SQL, so it faces the same switch and marker check as vWhere,
// which RetornaSelect appends after it.
void pesquisa_campo_dinamico(ServerModule&, const QueryArguments& a, Statement& s) {
    s.client_sql(a.info1);
}

// R(x): rounding to two decimals by the database's rounding routine.
constexpr std::string_view kRound = "PCK_UTILITARIOS.F_ROUND_ABNT(";
// Passes 2 and 'S' to the routine and closes its call; every kRound must be followed by a
// kRoundEnd for the parentheses to balance.
constexpr std::string_view kRoundEnd = ", 2, 'S')";
// The agency price when one is set, else the unit price.
constexpr std::string_view kPrice =
    "DECODE(NVL(PC.VL_INFO_AGENCIAMENTO,0), 0, NVL(PC.VL_UNITARIO,0), "
    "NVL(PC.VL_INFO_AGENCIAMENTO,0))";

// A tax of the lines: the line's own, or for a composite product the sum of
// its parts. With `flag`, only where the line's flag is 'S'.
void tax_column(Statement& s, std::string_view column, std::string_view flag) {
    // Emits R(SUM(NVL(tax,0))), where a line whose TIPO_COMPOSICAO is not 'C' uses its own column,
    // and a composite line uses the rounded sum of that column over its ITENS_VENDA_COMPOSTO parts
    // of sale type COT. With a flag such as AO_ICMS_ZF, lines whose flag is not 'S' add 0. The
    // caller writes the alias.
    s << kRound << "SUM(NVL(";
    if (!flag.empty())
        s << "CASE WHEN PC." << flag << " = 'S' THEN ";
    s << "CASE WHEN PT.TIPO_COMPOSICAO <> 'C' THEN NVL(PC." << column << ",0) ELSE (SELECT "
      << kRound << "SUM(NVL(I." << column << ",0))" << kRoundEnd
      << " FROM ITENS_VENDA_COMPOSTO I WHERE I.TIPO_VENDA = 'COT' AND I.NREG_PECAS = PC.NREG) END";
    if (!flag.empty())
        s << " ELSE 0 END";
    s << ",0))" << kRoundEnd << " ";
}

// An inner query sums the quotation's non-rejected lines. The outer query adds the accepted
// services (total less discount), freight, VL_ICMS_SUB and VL_IPI to PECAS_ACRES and subtracts the
// three ZF amounts to give VL_TOTAL. info1, the quotation code, is bound twice, as QRY_1 and then
// QRY_2.
void imposto_pedido_cotacao(ServerModule&, const QueryArguments& a, Statement& s) {
    s << "SELECT PECAS_ACRES + NVL((SELECT SUM(SC.VL_TOTAL - SC.VL_DESCONTO) FROM "
         "SERVICOS_COTACAO SC WHERE SC.CD_COTACAO = ";
    s.value(a.info1);
    s << " AND SC.ITEM_REJEITADO = 'N'),0) + VL_FRETE + VL_ICMS_SUB + VL_IPI - VL_ICMS_ZF - "
         "VL_PIS_ZF - VL_COFINS_ZF VL_TOTAL, VL_IPI, VL_ICMS_SUB FROM (SELECT ";
    // Each line is rounded before summing and the sum is rounded again, so lines of 0.004 each
    // contribute 0 instead of adding up to a cent. PECAS_ACRES differs from PECAS only by
    // including VL_ACRESCIMO inside each line's rounding.
    s << kRound << "SUM(" << kRound << kPrice << " * NVL(PC.QUANTIDADE,0)" << kRoundEnd << " - "
      << kRound << "NVL(PC.VL_DESCONTO,0)" << kRoundEnd << ")" << kRoundEnd << " PECAS, ";
    s << kRound << "SUM(" << kRound << kPrice << " * NVL(PC.QUANTIDADE,0) + NVL(PC.VL_ACRESCIMO,0)"
      << kRoundEnd << " - " << kRound << "NVL(PC.VL_DESCONTO,0)" << kRoundEnd << ")" << kRoundEnd
      << " PECAS_ACRES, ";
    s << kRound << "SUM(" << kRound << kPrice << " * NVL(PC.QUANTIDADE,0)" << kRoundEnd << ")"
      << kRoundEnd << " PECAS_BRUTO, ";
    s << kRound << "SUM(NVL(PC.VL_DESCONTO,0))" << kRoundEnd << " DESCONTO, ";
    s << kRound << "SUM(NVL(PC.VL_AGENCIAMENTO,0))" << kRoundEnd << " AGENCIAMENTO, ";
    s << kRound << "SUM(NVL(PC.VL_ACRESCIMO,0))" << kRoundEnd << " VL_ACRESCIMO, ";
    s << "SUM(NVL(PESO_TOTAL,0)) PESO, ";
    tax_column(s, "VL_ICMS_SUB", "");
    s << "VL_ICMS_SUB, ";
    tax_column(s, "VL_IPI", "");
    s << "VL_IPI, ";
    tax_column(s, "VL_ICMS", "AO_ICMS_ZF");
    s << "VL_ICMS_ZF, ";
    tax_column(s, "VL_PIS", "AO_PIS_ZF");
    s << "VL_PIS_ZF, ";
    tax_column(s, "VL_COFINS", "AO_COFINS_ZF");
    // MAX takes the quotation's freight once, because the join repeats it on every line.
    s << "VL_COFINS_ZF, MAX(C.VL_FRETE) VL_FRETE FROM PECAS_COTACAO PC, PRODUTO PT, COTACAO C "
         "WHERE PC.CD_COTACAO = ";
    s.value(a.info1);
    s << " AND C.CD_COTACAO = PC.CD_COTACAO AND PC.ITEM_REJEITADO = 'N' AND PC.CD_PRODUTO = "
         "PT.CD_PRODUTO)";
}

// Open inventories: neither closed nor cancelled, status A, and with at least one item; LINHA1 to
// LINHA3 are ready-made display lines.
void inventario(ServerModule&, const QueryArguments&, Statement& s) {
    s << "SELECT I.NR_INVENTARIO, I.DT_INVENTARIO, I.CD_ESTOQUE, E.DESCRICAO, 'Inventário: '||"
         "I.NR_INVENTARIO LINHA1, 'Estoque: '||E.DESCRICAO LINHA2, 'Data: '||I.DT_INVENTARIO "
         "LINHA3 FROM INVENTARIO_ESTOQUE I INNER JOIN ESTOQUE E ON I.CD_ESTOQUE = E.CD_ESTOQUE "
         "WHERE I.DT_ENCERRAMENTO IS NULL AND I.DT_CANCELAMENTO IS NULL AND I.STATUS = 'A' AND "
         "(SELECT COUNT(*) FROM ITENS_INVENTARIO_ESTOQUE II WHERE I.NR_INVENTARIO = "
         "II.NR_INVENTARIO) > 0 ORDER BY I.NR_INVENTARIO ";
}

// Items of every inventory. The text ends inside its WHERE, so client SQL such as "AND
// I.NR_INVENTARIO = 12" can narrow it. LINHA1 shows the product code, followed by the original
// code after a slash when one exists. The inner joins drop items that lack an accounts plan, group
// or inventory header.
void itens_inventario(ServerModule&, const QueryArguments&, Statement& s) {
    s << "SELECT CASE WHEN P.CD_PRODUTO_ORIGINAL IS NULL THEN P.CD_PRODUTO ELSE P.CD_PRODUTO||' "
         "/ '||P.CD_PRODUTO_ORIGINAL END LINHA1, I.NREG, I.NR_INVENTARIO, P.CD_PRODUTO, "
         "P.CD_PRODUTO_ORIGINAL, P.NO_PRODUTO DESCRICAO, NVL(I.QTD_CONTADA, 0) QTD_CONFERIDA, "
         "PP.DS_PLANO_CONTAS DSPLANO_CONTAS, "
         "SUBSTR(PCK_VENDA.F_PRODUTO_ENDERECO_EMPRESA(P.CD_PRODUTO, IE.CD_ESTOQUE), 1,25) "
         "DSENDERECO, G.DS_GRUPO DSGRUPO, PCK_MOBILE.F_RETORNA_FABRICANTE(P.CD_PRODUTO) "
         "DSFABRICANTE FROM ITENS_INVENTARIO_ESTOQUE I INNER JOIN PRODUTO P ON I.CD_PRODUTO = "
         "P.CD_PRODUTO INNER JOIN PLANO_CONTAS_PRODUTO PP ON P.CD_PLANO_CONTAS_PRODUTO = "
         "PP.CD_PLANO_CONTAS_PRODUTO INNER JOIN GRUPO G ON P.CD_GRUPO = G.CD_GRUPO INNER JOIN "
         "INVENTARIO_ESTOQUE IE ON IE.NR_INVENTARIO = I.NR_INVENTARIO WHERE I.NR_INVENTARIO IS "
         "NOT NULL ";
}

// The price of a product with its priced complements, rounded.
constexpr std::string_view kTabPrice =
    "PCK_UTILITARIOS.F_ROUND_ABNT(P.VL_VENDA + NVL((SELECT SUM(PC.VALOR) FROM "
    "PRODUTO_COMPLEMENTO PC WHERE PC.CD_PRODUTO = P.CD_PRODUTO AND PC.VALOR > 0),0), 2, 'S')";

// The lines of the open tab, or of the open table when the restaurant works
// by table: the inner query X of both tab entries.
void tab_lines(ServerModule& module, const QueryArguments& a, Statement& s) {
    // The unit price includes every positive-priced complement of the product, rounded. A courtesy
    // line (AO_CORTESIA 'S') costs 0 in both unit price and total and shows Sim.
    s << "(SELECT P.NO_PRODUTO, CASE WHEN I.AO_CORTESIA = 'S' THEN 0 ELSE " << kTabPrice
      << " END VL_UNITARIO, I.QUANTIDADE, CASE WHEN I.AO_CORTESIA = 'S' THEN 0 ELSE "
         "I.QUANTIDADE * "
      << kTabPrice
      << " END VL_TOTAL, CASE WHEN AO_CORTESIA = 'S' THEN 'Sim' ELSE 'Não' END AO_CORTESIA, "
         "I.DT_LANCAMENTO FROM LANCAMENTO_REST L LEFT JOIN ITENS_LANCAMENTO_REST I ON "
         "(L.CD_LANCAMENTO_REST = I.CD_LANCAMENTO_REST AND L.DT_FECHAMENTO IS NULL) JOIN PRODUTO P "
         "ON (I.CD_PRODUTO = P.CD_PRODUTO) JOIN OPERADOR O ON (O.CD_OPERADOR = I.CD_OPERADOR) "
         "LEFT JOIN UNIDADES U ON (P.UNIDADE_ESTOQUE = U.CD_UNIDADE)";
    // With M the restaurant works by table and info1 is the table's CD_LOCAL_REST. Any other value
    // joins the open tab (a COMANDA without DT_ENCERRAMENTO), and info1 is its NR_COMANDA.
    if (shared::Checa_Parametro(module, "AO_TIPO_CONTROLE_RESTAURANTE", false) == "M") {
        s << " WHERE L.CD_LOCAL_REST = ";
    } else {
        s << " JOIN COMANDA D ON (D.CD_COMANDA = L.CD_COMANDA AND D.DT_ENCERRAMENTO IS NULL) "
             "WHERE D.NR_COMANDA = ";
    }
    s.value(a.info1);
    // Lines with a CD_OPERADOR_EXCLUSAO are left out. The parenthesis and alias X close the
    // subquery that both tab entries select from.
    s << " AND CD_OPERADOR_EXCLUSAO IS NULL) X ";
}

// One line per item, newest first: "R$ unit x qty = R$ total", or the quantity followed by
// Cortesia for a courtesy line.
void consumo_comanda(ServerModule& module, const QueryArguments& a, Statement& s) {
    s << "SELECT INITCAP(X.NO_PRODUTO) PRODUTO, CASE WHEN X.AO_CORTESIA = 'Não' THEN 'R$ ' || "
         "TO_CHAR(X.VL_UNITARIO, 'FM999G999G990D90') || ' x ' || X.QUANTIDADE || ' = R$ ' || "
         "TO_CHAR(X.VL_TOTAL, 'FM999G999G990D90') ELSE 'Qtde: ' || X.QUANTIDADE || ' - "
         "Cortesia' END TOTAL, X.DT_LANCAMENTO FROM ";
    tab_lines(module, a, s);
    s << "ORDER BY X.DT_LANCAMENTO DESC";
}

// A single total over the same lines; courtesy lines add nothing, because their VL_TOTAL is 0.
void consumo_comanda_total(ServerModule& module, const QueryArguments& a, Statement& s) {
    s << "SELECT 'Total: R$ '||TO_CHAR(SUM(X.VL_TOTAL), 'FM999G999G990D90') TOTAL FROM ";
    tab_lines(module, a, s);
}

// Reads the cover charge from PARAMETRO and formats it as R$ text; it uses none of the call's
// values.
void parametro_vl_couvert(ServerModule&, const QueryArguments&, Statement& s) {
    s << "SELECT 'R$'||TO_CHAR(VALOR, 'FM999G999G990D90') VALOR FROM PARAMETRO WHERE CHAVE = "
         "'VL_COUVERT'";
}

// Names as clients send them in vTipo. find_entry compares them exactly, case included, and the
// first match across groups wins, so a repeated name hides the later entry.
constexpr Entry kEntries[] = {
    {"AGENDA_RESIDUO", agenda_residuo},
    {"AGENDA_RECICLADO", agenda_reciclado},
    {"IMPOSTO_PEDIDO_COTACAO", imposto_pedido_cotacao},
    {"INVENTARIO", inventario},
    {"ITENS_INVENTARIO", itens_inventario},
    {"PESQUISA_CAMPO_DINAMICO_VENDA", pesquisa_campo_dinamico},
    {"CONSUMO_COMANDA", consumo_comanda},
    {"CONSUMO_COMANDA_TOTAL", consumo_comanda_total},
    {"PARAMETRO_VL_COUVERT", parametro_vl_couvert},
};

}  // namespace

// The table is static, so the span stays valid for the whole program.
std::span<const Entry> short_entries() {
    return kEntries;
}

}  // namespace dero::methods::queries
