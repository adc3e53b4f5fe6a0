// GetListaHistorico_Pedido and GetListaHistorico_Itens.
//
// The document statement numbers, per customer and kind, the documents by
// descending number and keeps five of each kind; the lines of a window are
// read with one statement per kind of line (not one per document), each
// document choosing its kind through a key column that is NULL for the
// kinds that do not apply to it.

#include "methods/orders/historico.hpp"

#include <charconv>
#include <string>
#include <utility>

#include "errors/error_kind.hpp"
#include "methods/lists/operator_code.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"
#include "methods/shared/small_routines.hpp"

namespace dero::methods::orders {

namespace {

using server::session::PedidoRow;
using server::session::ServerModule;
using shared::ChildFetch;
using shared::ListDeclaration;
using shared::money_text;
using transfer::THistorico_Itens;
using transfer::THistorico_Itens_Produto;
using transfer::THistorico_Pedido;
using transfer::THistorico_Pedido_Itens;

// These must match, character for character, the TIPO literals the SQL below selects, because
// remember stores TIPO as read and GetListaHistorico_Itens compares it against these constants.
constexpr std::string_view kVendaBalcao = "Venda balcão";
constexpr std::string_view kOrcamento = "Orçamento";
constexpr std::string_view kCotacao = "Cotação";

// --- The documents ------------------------------------------------------------

// The customers of the operator, documents not cancelled.
constexpr const char* kCustomerTables =
    ", CATEGORIA_COTACAO_ORCAMENTO CC, CLIENTE_CATEGORIA_OPERADOR CO, OPERADOR O, CLIENTE C";
// Restricts the rows to customers linked to the operator through a category marked for mobile use,
// and drops cancelled documents. A NULL AO_CANCELADO counts as not cancelled.
constexpr const char* kOwnCustomers =
    "   AND IA.CD_CLIENTE = C.CD_CLIENTE"
    "   AND CC.CD_CATEGORIA = CO.CD_CATEGORIA"
    "   AND CO.CD_OPERADOR = O.CD_OPERADOR"
    "   AND CO.CD_CLIENTE = C.CD_CLIENTE"
    "   AND O.CD_OPERADOR = :CD_OPERADOR"
    "   AND CO.AO_MOBILE = 'S'"
    "   AND NVL(IA.AO_CANCELADO,'N') = 'N'";
// Appended only when one customer was asked for. The :CD_CLIENTE bind is added then and only then.
constexpr const char* kOneCustomer = "   AND C.CD_CLIENTE = :CD_CLIENTE";
// Closed within the days the system parameter names.
constexpr const char* kClosedInPeriod =
    "   AND IA.DT_ENCERRAMENTO IS NOT NULL"
    "   AND TRUNC(IA.DT_ENCERRAMENTO) >= "
    "TRUNC(SYSDATE - F_VERIFICA_PARAMETRO('QUANTIDADE_DIA_HISTORICO_PEDIDOS'))";
// Uses the carrier's mobile abbreviation, or else the first 10 characters of its name. The outer
// join (+) keeps documents that have no carrier, with a NULL name.
constexpr const char* kCarrier = " NVL(T.ABREVIADO_MOBILE, SUBSTR(T.NO_TRANSPORTADORA, 1, 10)) ";

// The columns up to HISTORICO of a counter sale and of a budget.
constexpr const char* kSaleColumns =
    "SELECT 'Venda balcão' TIPO, IA.NR_VENDA CODIGO, 0 SEQUENCIA, IA.DATA DATA, IA.CD_CLIENTE,"
    "       NVL(IA.VL_TOTAL_LIQUIDO, 0) VALOR,"
    "       NVL((SELECT SUM(NVL(D.VL_TOTAL_DEV,0) + NVL(D.VL_IPI,0) + NVL(D.VL_ICMS_SUB,0))"
    "              FROM DEVOLUCAO D WHERE D.CHAVE_ORI = IA.NR_VENDA AND D.TIPO = 'V'), 0)"
    "         VL_DEVOLUCAO,"
    "       'Sem Status' STATUS,"
    "       (NVL(IA.VL_TOTAL_PECAS,0) - NVL(IA.VL_TOTAL_DESCONTO,0)) VL_PRODUTO,"
    "       NVL((SELECT SUM(I.VL_TOTAL) FROM LOGISTICA L, ITENS_LOGISTICA I"
    "             WHERE L.NR_VENDA = IA.NR_VENDA AND L.CD_LOGISTICA = I.CD_LOGISTICA"
    "               AND L.TIPO_VENDA = 'V'), 0) VL_CONFERIDO,"
    "       NVL((SELECT H.OBS FROM HISTORICO_OBS_VENDA_BALCAO H"
    "             WHERE H.CD_HISTORICO_OBS_VENDA_BALCAO ="
    "                   (SELECT MAX(H2.CD_HISTORICO_OBS_VENDA_BALCAO)"
    "                      FROM HISTORICO_OBS_VENDA_BALCAO H2 WHERE H2.NR_VENDA = IA.NR_VENDA)),"
    "           'Sem histórico') HISTORICO,";
// Mirrors kSaleColumns for budgets. The difference is that returns, deliveries and observations
// are matched by CD_ORCAMENTO, and returns also by sequence. STATUS comes from the outer-joined
// STATUS table.
constexpr const char* kBudgetColumns =
    "SELECT 'Orçamento' TIPO, IA.CD_ORCAMENTO CODIGO, IA.CD_SEQUENCIA SEQUENCIA,"
    "       IA.DT_ORCAMENTO DATA, IA.CD_CLIENTE, NVL(IA.VL_TOTAL_LIQUIDO, 0) VALOR,"
    "       NVL((SELECT SUM(NVL(D.VL_TOTAL_DEV,0) + NVL(D.VL_IPI,0) + NVL(D.VL_ICMS_SUB,0))"
    "              FROM DEVOLUCAO D WHERE D.CHAVE_ORI = IA.CD_ORCAMENTO"
    "               AND D.SEQUENCIA_ORI = IA.CD_SEQUENCIA AND D.TIPO = 'O'), 0) VL_DEVOLUCAO,"
    "       NVL(INITCAP(S.DESCRICAO), 'Sem Status') STATUS,"
    "       (NVL(IA.VL_TOTAL_PECAS,0) - NVL(IA.VL_TOTAL_DESCONTO,0)) VL_PRODUTO,"
    "       NVL((SELECT SUM(I.VL_TOTAL) FROM LOGISTICA L, ITENS_LOGISTICA I"
    "             WHERE L.NR_VENDA = IA.CD_ORCAMENTO AND L.CD_LOGISTICA = I.CD_LOGISTICA"
    "               AND L.TIPO_VENDA = 'O'), 0) VL_CONFERIDO,"
    "       NVL((SELECT H.OBS FROM HISTORICO_OBS_ORCAMENTO H"
    "             WHERE H.CD_HISTORICO_OBS_ORCAMENTO ="
    "                   (SELECT MAX(H2.CD_HISTORICO_OBS_ORCAMENTO)"
    "                      FROM HISTORICO_OBS_ORCAMENTO H2"
    "                     WHERE H2.CD_ORCAMENTO = IA.CD_ORCAMENTO)),"
    "           'Sem histórico') HISTORICO,";

// Keeps the five highest documents of each customer in one kind's rows.
std::string five_per_customer(const std::string& rows) {
    // Numbers each customer's rows from 1 by CODIGO, SEQUENCIA and NR_NOTA, all descending. For
    // example, sales 30, 25, 20, 18, 12 and 9 of one customer get LINHA 1 to 6, and sale 9 is
    // dropped. A document with two invoices takes two of the five places.
    return "SELECT * FROM (SELECT G.*, ROW_NUMBER() OVER (PARTITION BY G.CD_CLIENTE"
           " ORDER BY G.CODIGO DESC, G.SEQUENCIA DESC, G.NR_NOTA DESC) LINHA FROM (" +
           rows + ") G) WHERE LINHA BETWEEN 1 AND 5";
}

// Builds one statement for the three kinds, joined by UNION. Each kind is limited separately to
// five per customer, so a customer can show up to fifteen documents.
std::string documents(bool one_customer) {
    // Every part of the UNION gets the same customer conditions, so the same binds serve all of
    // them.
    const std::string own = std::string(kOwnCustomers) + (one_customer ? kOneCustomer : "");

    // The two halves do not overlap: the first takes sales without an invoiced delivery and the
    // invoice number stored on the sale; the second takes one row per invoiced delivery. Both
    // halves drop sales with any returned value.
    const std::string sales = five_per_customer(
        // Not invoiced through a delivery.
        std::string(kSaleColumns) + " NVL(IA.NR_NOTA, 0) NR_NOTA," + kCarrier +
        "NO_TRANSPORTADORA, PCK_FISCAL.F_RETORNA_DATA_NF(IA.NR_VENDA,0,'V') DATA_NF"
        "  FROM VENDAS_BALCAO IA, TRANSPORTADORA T" +
        kCustomerTables + " WHERE IA.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+)" + own +
        kClosedInPeriod +
        "   AND NVL(IA.VL_DEVOLUCAO, 0) = 0"
        "   AND NOT EXISTS (SELECT 1 FROM LOGISTICA L WHERE L.TIPO_VENDA = 'V'"
        "                      AND L.NR_VENDA = IA.NR_VENDA AND L.NR_NOTA IS NOT NULL)"
        " UNION " +
        // Invoiced through a delivery.
        kSaleColumns + " NVL(L.NR_NOTA, 0) NR_NOTA," + kCarrier +
        "NO_TRANSPORTADORA, PCK_FISCAL.F_RETORNA_DATA_NF(L.CD_LOGISTICA,0,'L') DATA_NF"
        "  FROM VENDAS_BALCAO IA, LOGISTICA L, TRANSPORTADORA T" +
        kCustomerTables +
        " WHERE IA.NR_VENDA = L.NR_VENDA AND L.TIPO_VENDA = 'V' AND L.NR_NOTA IS NOT NULL"
        "   AND L.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+)" +
        own + kClosedInPeriod + "   AND NVL(IA.VL_DEVOLUCAO, 0) = 0");

    // Unlike sales, budgets with returns are kept. The returned value is reported in VL_DEVOLUCAO,
    // and the returned lines are reached through CHAVE_DEV_O.
    const std::string budgets = five_per_customer(
        std::string(kBudgetColumns) + " NVL(IA.NR_NOTA, 0) NR_NOTA," + kCarrier +
        "NO_TRANSPORTADORA,"
        "       PCK_FISCAL.F_RETORNA_DATA_NF(IA.CD_ORCAMENTO,IA.CD_SEQUENCIA,'O') DATA_NF"
        "  FROM ORCAMENTO IA, STATUS S, TRANSPORTADORA T" +
        kCustomerTables +
        " WHERE IA.CD_STATUS = S.CD_STATUS(+)"
        "   AND IA.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+)"
        "   AND IA.CD_ORCAMENTO < 100000000" +
        own + kClosedInPeriod +
        "   AND NOT EXISTS (SELECT 1 FROM LOGISTICA L WHERE L.TIPO_VENDA = 'O'"
        "                      AND L.NR_VENDA = IA.CD_ORCAMENTO AND L.CD_SEQ = IA.CD_SEQUENCIA"
        "                      AND L.NR_NOTA IS NOT NULL)"
        " UNION " +
        kBudgetColumns + " NVL(L.NR_NOTA, 0) NR_NOTA," + kCarrier +
        "NO_TRANSPORTADORA, PCK_FISCAL.F_RETORNA_DATA_NF(L.CD_LOGISTICA,0,'L') DATA_NF"
        "  FROM ORCAMENTO IA, LOGISTICA L, STATUS S, TRANSPORTADORA T" +
        kCustomerTables +
        " WHERE IA.CD_ORCAMENTO = L.NR_VENDA AND IA.CD_SEQUENCIA = L.CD_SEQ"
        "   AND L.TIPO_VENDA = 'O' AND L.NR_NOTA IS NOT NULL"
        "   AND IA.CD_STATUS = S.CD_STATUS(+)"
        "   AND L.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+)"
        "   AND IA.CD_ORCAMENTO < 100000000" +
        own + kClosedInPeriod);

    // Quotations take no closing-period filter. Instead they must be open (AOENCERRAMENTO = 'N')
    // and not yet turned into a budget. Their returned and conferred values are fixed at 0, and
    // DATA_NF is NULL.
    const std::string quotations = five_per_customer(
        "SELECT 'Cotação' TIPO, IA.CD_COTACAO CODIGO, 0 SEQUENCIA, IA.DT_COTACAO DATA,"
        "       IA.CD_CLIENTE, NVL(IA.VL_TOTAL_LIQUIDO, 0) VALOR, 0 VL_DEVOLUCAO,"
        "       'Sem Status' STATUS,"
        "       (NVL(IA.VL_TOTAL_PECAS,0) - NVL(IA.VL_TOTAL_DESCONTO,0)) VL_PRODUTO,"
        "       0 VL_CONFERIDO,"
        "       NVL((SELECT H.OBS FROM HISTORICO_OBS_COTACAO H"
        "             WHERE H.CD_HISTORICO_OBS_COTACAO ="
        "                   (SELECT MAX(H2.CD_HISTORICO_OBS_COTACAO)"
        "                      FROM HISTORICO_OBS_COTACAO H2 WHERE H2.CD_COTACAO = IA.CD_COTACAO)),"
        "           'Sem histórico') HISTORICO,"
        "       NVL(IA.NR_NOTA, 0) NR_NOTA," +
        std::string(kCarrier) +
        "NO_TRANSPORTADORA, NULL DATA_NF"
        "  FROM COTACAO IA, TRANSPORTADORA T" +
        kCustomerTables +
        " WHERE IA.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+)"
        "   AND IA.AOENCERRAMENTO = 'N'"
        "   AND IA.CD_COTACAO < 100000000"
        "   AND NVL(IA.CD_ORCAMENTO, 0) = 0" +
        own);

    // The key columns choose each document's kind of lines (see the
    // children below); the order is the documents' own key, so that
    // consecutive windows neither skip nor repeat a document.
    return "SELECT U.*,"
           " CASE WHEN U.NR_NOTA < 1 AND SUBSTR(U.TIPO,1,1) = 'V' THEN U.CODIGO END CHAVE_VB,"
           " CASE WHEN U.NR_NOTA < 1 AND SUBSTR(U.TIPO,1,1) = 'O' THEN U.CODIGO END CHAVE_ORC,"
           " CASE WHEN U.NR_NOTA < 1 AND SUBSTR(U.TIPO,1,1) = 'C' THEN U.CODIGO END CHAVE_COT,"
           " CASE WHEN U.NR_NOTA >= 1 AND (:GERBO <> 'S' OR SUBSTR(U.TIPO,1,1) = 'C')"
           "      THEN U.NR_NOTA END CHAVE_NF,"
           " CASE WHEN U.NR_NOTA >= 1 AND :GERBO = 'S' AND SUBSTR(U.TIPO,1,1) = 'O'"
           "      THEN U.CODIGO || '-' || U.NR_NOTA END CHAVE_GERBO_O,"
           " CASE WHEN U.NR_NOTA >= 1 AND :GERBO = 'S' AND SUBSTR(U.TIPO,1,1) = 'V'"
           "      THEN U.CODIGO || '-' || U.NR_NOTA END CHAVE_GERBO_V,"
           " CASE WHEN U.NR_NOTA >= 1 AND SUBSTR(U.TIPO,1,1) = 'O' THEN U.CODIGO END CHAVE_DEV_O,"
           " CASE WHEN U.NR_NOTA >= 1 AND SUBSTR(U.TIPO,1,1) = 'V' THEN U.CODIGO END CHAVE_DEV_V"
           " FROM (" +
           sales + " UNION " + budgets + " UNION " + quotations +
           ") U ORDER BY U.CD_CLIENTE, U.TIPO, U.CODIGO DESC, U.SEQUENCIA DESC, U.NR_NOTA DESC";
}

// --- The lines of a document --------------------------------------------------
//
// A unit value divides by the line's quantity; a quantity of 0 gives the
// formula's default instead of a division by zero that would fail the list.

// Lines of a document not invoiced, by the kind's line table.
std::string plain_lines(std::string_view key, std::string_view table, std::string_view document,
                        std::string_view quantity, std::string_view returned) {
    // The statement ends with the document column. A condition on that column, matching the
    // document's key, is then appended after it. Worked example of the unit value:
    // VL_UNITARIO_ACRESCIMO 10, VL_IPI 3, quantity 2 gives 10 + 1.5 = 11.5. With quantity 0, the
    // NULLIF turns the whole sum into NULL and the outer NVL makes it 0.
    const std::string q(quantity);
    return "SELECT P." + std::string(document) + " " + std::string(key) +
           ", P.CD_PRODUTO, PR.NO_PRODUTO,"
           " NVL(NVL(P.VL_UNITARIO_ACRESCIMO,0) + (NVL(P.VL_IPI,0) / NULLIF(NVL(P." +
           q + ",0),0)) + (NVL(P.VL_ICMS_SUB,0) / NULLIF(NVL(P." + q +
           ",0),0)),0) VL_UNITARIO,"
           " NVL((NVL(P.VL_UNITARIO_ACRESCIMO,0) + NVL(P.VL_IPI,0) + NVL(P.VL_ICMS_SUB,0)) * P." +
           q + ",0) VL_TOTAL, P." + q + " QUANTIDADE, " + std::string(returned) +
           " QTD_DEVOLUCAO"
           " FROM " +
           std::string(table) + " P, PRODUTO PR WHERE P.CD_PRODUTO = PR.CD_PRODUTO AND P." +
           std::string(document);
}

// The lines of an invoice.
constexpr const char* kInvoiceLines =
    "SELECT INF.NR_DA_NOTA CHAVE_NF, INF.CD_PRODUTO, P.NO_PRODUTO,"
    " (NVL(INF.VL_UNITARIO,0) - (NVL(INF.DESCONTO,0) / NULLIF(NVL(INF.QTD,0),0)))"
    " + (NVL(INF.VL_ACRESCIMO,0) / NULLIF(NVL(INF.QTD,0),0)) VL_UNITARIO,"
    " INF.VL_TOTAL - NVL(INF.DESCONTO,0) + (NVL(INF.VL_ACRESCIMO,0)) VL_TOTAL,"
    " INF.QTD QUANTIDADE, NVL(INF.QTD_DEVOLUCAO,0) QTD_DEVOLUCAO"
    " FROM ITENS_NOTA_FISCAL INF, PRODUTO P"
    " WHERE INF.CD_PRODUTO = P.CD_PRODUTO AND INF.NR_DA_NOTA";

// The delivered lines of an invoiced delivery (integration with the
// logistics system), by kind: the document's line table and conference code.
std::string delivered_lines(std::string_view key, std::string_view kind, std::string_view table,
                            std::string_view document, std::string_view conference) {
    // The key is NR_VENDA-NR_NOTA, the same form that CHAVE_GERBO_O and CHAVE_GERBO_V take in
    // documents(). Values are rounded to four decimals. The returned quantity is the one recorded
    // on this delivery line's conference row of the given type; it is 0 when there is no such row.
    return "SELECT L.NR_VENDA || '-' || L.NR_NOTA " + std::string(key) +
           ", IV.CD_PRODUTO, P.NO_PRODUTO,"
           " ROUND(NVL(NVL(IV.VL_UNITARIO_ACRESCIMO,0) + (NVL(I.VL_IPI,0) / NULLIF(NVL(I.QTD,0),0))"
           " + (NVL(I.VL_ICMS_SUB,0) / NULLIF(NVL(I.QTD,0),0)),0),4) VL_UNITARIO,"
           " ROUND(NVL(NVL(NVL(IV.VL_UNITARIO_ACRESCIMO,0) + NVL(I.VL_IPI,0)"
           " + NVL(I.VL_ICMS_SUB,0),0) * I.QTD,0),4) VL_TOTAL,"
           " I.QTD QUANTIDADE,"
           " NVL((SELECT C.QTD_DEV FROM CONFERENCIA C WHERE C.CHAVE_ITEM = IV.NREG"
           "       AND C.NREG = I.NREG_CONFERENCIA AND C.TIPO = '" +
           std::string(conference) +
           "'), 0) QTD_DEVOLUCAO"
           " FROM ITENS_LOGISTICA I, LOGISTICA L, " +
           std::string(table) +
           " IV, PRODUTO P"
           " WHERE I.CD_LOGISTICA = L.CD_LOGISTICA AND L.TIPO_VENDA = '" +
           std::string(kind) +
           "' AND I.CD_ITEM = P.CD_PRODUTO AND IV.CD_PRODUTO = I.CD_ITEM"
           " AND IV." +
           std::string(document) +
           " = L.NR_VENDA AND L.NR_NOTA IS NOT NULL"
           " AND L.NR_VENDA || '-' || L.NR_NOTA";
}

// The returned lines of an invoiced document that no delivery of its
// product carried.
std::string returned_lines(std::string_view key, std::string_view kind) {
    // Lists the returns of the kind ('O' or 'V') whose product does not appear on any logistics
    // line of that document. Each row counts its whole quantity as returned, because QTD_DEVOLUCAO
    // equals QTD.
    return "SELECT D.CHAVE_ORI " + std::string(key) +
           ", D.CD_PRODUTO, P.NO_PRODUTO,"
           " ROUND(NVL( NVL(D.VL_UNITARIO,0) + NVL(D.VL_ACRESCIMO, 0)"
           " + (NVL(D.VL_IPI, 0) / NULLIF(NVL(D.QTD, 0),0))"
           " + (NVL(D.VL_ICMS_SUB, 0) / NULLIF(NVL(D.QTD, 0),0)), 0),4) VL_UNITARIO,"
           " ROUND(NVL(D.VL_TOTAL,0) + NVL(D.VL_ACRESCIMO * D.QTD, 0) + NVL(D.VL_IPI, 0)"
           " + NVL(D.VL_ICMS_SUB, 0),4) VL_TOTAL,"
           " D.QTD QUANTIDADE, NVL(D.QTD, 0) QTD_DEVOLUCAO"
           " FROM DEVOLUCAO D, PRODUTO P"
           " WHERE D.CD_PRODUTO = P.CD_PRODUTO AND D.TIPO = '" +
           std::string(kind) +
           "' AND D.CHAVE_ORI NOT IN (SELECT L.NR_VENDA FROM LOGISTICA L, ITENS_LOGISTICA I"
           "   WHERE L.CD_LOGISTICA = I.CD_LOGISTICA AND L.NR_VENDA = D.CHAVE_ORI"
           "     AND L.TIPO_VENDA = D.TIPO AND I.CD_ITEM = D.CD_PRODUTO)"
           " AND D.CHAVE_ORI";
}

// These columns map the same way for all eight kinds of lines, which is why every line statement
// must expose these exact aliases. The money columns are formatted through money_text.
const std::vector<shared::ColumnField<THistorico_Pedido_Itens>> kLineFields = {
    {"CD_PRODUTO", &THistorico_Pedido_Itens::FCd_Produto},
    {"NO_PRODUTO", &THistorico_Pedido_Itens::FNo_Produto},
    {"QUANTIDADE", &THistorico_Pedido_Itens::FQuantidade},
    {"VL_UNITARIO", &THistorico_Pedido_Itens::FValor_Unitario, money_text},
    {"VL_TOTAL", &THistorico_Pedido_Itens::FValor_Total, money_text},
    {"QTD_DEVOLUCAO", &THistorico_Pedido_Itens::FQtd_Devolucao},
};

// One kind of lines; `order` puts one document's lines in their own order
// (the statements alone give none).
shared::ChildArray<THistorico_Pedido> lines(std::string key, std::string statement,
                                            std::string order) {
    // Attaches each child row to the document whose key column equals the child's first column.
    // The key value is NULL for the kinds that do not apply to a document, so each document
    // matches only its own kind's rows.
    return shared::children<THistorico_Pedido, THistorico_Pedido_Itens>({
        .statement = std::move(statement),
        .key = std::move(key),
        .order_by = std::move(order),
        .fields = kLineFields,
        .array = &THistorico_Pedido::FHistorico_Pedido_Itens,
    });
}

// Remembers the document for the item list (once per kind and number).
void remember(ServerModule& module, const shared::Row& row) {
    // Fills the per-module list that GetListaHistorico_Itens reads. GetListaHistorico_Pedido must
    // therefore have been called first in the same session.
    auto& pedidos = module.cds_pedidos();
    const std::string tipo = row.text("TIPO");
    const std::int64_t codigo = row.value("CODIGO").as_integer();
    // Uses a linear search on kind and number. For a document that comes back twice, for example
    // with two invoices, only the first row's sequence and customer are kept.
    for (const auto& p : pedidos)
        if (p.codigo == codigo && p.tipo == tipo)
            return;
    pedidos.push_back(
        {tipo, codigo, row.value("SEQUENCIA").as_integer(), row.value("CD_CLIENTE").as_integer()});
}

// The filter drops documents outside the five kept per customer (LINHA is NULL), as well as
// documents with no product value or a non-positive total.
ListDeclaration<THistorico_Pedido> declaration(bool one_customer) {
    return {
        .inner = documents(one_customer),
        .filter = " WHERE X.LINHA IS NOT NULL AND X.VL_PRODUTO > 0 AND X.VALOR > 0",
        .paging = shared::Paging::LinhaSync,
        .fields = {{"TIPO", &THistorico_Pedido::FTipo},
                   {"CODIGO", &THistorico_Pedido::FCodigo},
                   {"DATA", &THistorico_Pedido::FData},
                   {"CD_CLIENTE", &THistorico_Pedido::FCd_Cliente},
                   {"VALOR", &THistorico_Pedido::FValor, money_text},
                   {"STATUS", &THistorico_Pedido::FStatus},
                   {"HISTORICO", &THistorico_Pedido::FHistorico},
                   {"NR_NOTA", &THistorico_Pedido::FNota_Fiscal},
                   {"VL_DEVOLUCAO", &THistorico_Pedido::FVl_Devolucao, money_text},
                   {"DATA_NF", &THistorico_Pedido::FData_NF},
                   {"NO_TRANSPORTADORA", &THistorico_Pedido::FNo_Transportadora},
                   {"VL_CONFERIDO", &THistorico_Pedido::FVl_Conferido, money_text},
                   {"VL_PRODUTO", &THistorico_Pedido::FVl_Produto, money_text}},
        .count_field = &THistorico_Pedido::FQtd_Registro,
        .total_line = "Preparando para receber histórico. Total: ",
        .row_line =
            [](const shared::Row& row) {
                // This produces one log line per document sent, with kind and number. The total
                // line is written before them and the closing line after them.
                return "Obtendo histórico de pedido: " + row.text("TIPO") + " - " +
                       row.text("CODIGO");
            },
        .closing_line = "Historico de pedidos - Processo Finalizado.",
        // Invoice lines before returned lines; each kind in line order.
        .children =
            {
                lines("CHAVE_VB",
                      plain_lines("CHAVE_VB", "ITENS_VENDA_BALCAO", "NR_VENDA", "QTD_PRODUTO",
                                  "NVL(P.QTD_DEVOLUCAO,0)"),
                      " ORDER BY P.NR_VENDA, P.CD_SEQUENCIA, P.NREG"),
                lines("CHAVE_COT",
                      plain_lines("CHAVE_COT", "PECAS_COTACAO", "CD_COTACAO", "QUANTIDADE", "0"),
                      " ORDER BY P.CD_COTACAO, P.CD_SEQUENCIA, P.NREG"),
                lines("CHAVE_ORC",
                      plain_lines("CHAVE_ORC", "PECAS_ORCAMENTO", "CD_ORCAMENTO", "QUANTIDADE",
                                  "NVL(P.QTD_DEVOLUCAO,0)"),
                      " ORDER BY P.CD_ORCAMENTO, P.CD_SEQUENCIA_ORC, P.CD_SEQUENCIA, P.NREG"),
                lines("CHAVE_NF", kInvoiceLines, " ORDER BY INF.NR_DA_NOTA, INF.NREG"),
                lines(
                    "CHAVE_GERBO_O",
                    delivered_lines("CHAVE_GERBO_O", "O", "PECAS_ORCAMENTO", "CD_ORCAMENTO", "ORC"),
                    " ORDER BY L.NR_VENDA, L.NR_NOTA, I.CD_ITEM_LOGISTICA, IV.NREG"),
                lines("CHAVE_GERBO_V",
                      delivered_lines("CHAVE_GERBO_V", "V", "ITENS_VENDA_BALCAO", "NR_VENDA", "VB"),
                      " ORDER BY L.NR_VENDA, L.NR_NOTA, I.CD_ITEM_LOGISTICA, IV.NREG"),
                lines("CHAVE_DEV_O", returned_lines("CHAVE_DEV_O", "O"),
                      " ORDER BY D.CHAVE_ORI, D.NREG"),
                lines("CHAVE_DEV_V", returned_lines("CHAVE_DEV_V", "V"),
                      " ORDER BY D.CHAVE_ORI, D.NREG"),
            },
        .on_row = remember,
    };
}

const ListDeclaration<THistorico_Pedido>& all_customers() {
    static const auto list = declaration(false);
    return list;
}

// Same as all_customers, except the statement carries the :CD_CLIENTE condition.
const ListDeclaration<THistorico_Pedido>& one_customer() {
    static const auto list = declaration(true);
    return list;
}

// A customer code compared with the numeric CD_CLIENTE: a whole number.
std::int64_t customer_code(std::string_view text) {
    // Trims surrounding spaces and allows one leading '+'. For example, " +42 " gives 42. Empty
    // text, a lone "+", "12a" or a number beyond the int64 range is refused with BadArgument.
    std::string_view digits = text;
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ')
        digits.remove_suffix(1);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    std::int64_t code = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw Error(ErrorKind::BadArgument,
                    "Código de cliente inválido: '" + std::string(text) + "'");
    return code;
}

std::optional<transfer::TListaHistorico_Pedido> historico_pedido(
    ServerModule& module, std::string_view vCd_Operador, std::string_view vCd_Cliente,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim, ChildFetch fetch) {
    // The operator code is validated before anything is bound or queried.
    lists::check_operator_code(vCd_Operador);
    // Empty text or the literal text "null" means every customer of the operator. In that case the
    // statement without :CD_CLIENTE is used.
    const bool all = vCd_Cliente.empty() || vCd_Cliente == "null";
    db::Binds binds{{"CD_OPERADOR", std::string(vCd_Operador)}};
    if (!all)
        binds.push_back({"CD_CLIENTE", customer_code(vCd_Cliente)});

    // Any parameter value other than "S" is sent as "N". "S" moves invoiced sales and budgets from
    // CHAVE_NF to the delivered-lines keys (CHAVE_GERBO_*). Quotations keep CHAVE_NF in both
    // cases.
    const std::string gerbo =
        shared::Checa_Parametro(module, "AO_UTILIZA_INTEGRACAO_GERBO", false) == "S" ? "S" : "N";
    binds.push_back({"GERBO", gerbo});

    // The documents of the previous call are forgotten, count calls included.
    module.cds_pedidos().clear();
    return shared::list_of(&transfer::TListaHistorico_Pedido::FListaHistorico_Pedido, module,
                           all ? all_customers() : one_customer(), std::move(binds),
                           shared::Page::of(vTipo, vInicio, vFim), fetch);
}

// --- The lines still to deliver -------------------------------------------------

struct ItemsKind {
    std::string_view table;         // the document's line table, PC
    std::string_view header;        // the document, V, and its join to PC
    std::string_view quantity;      // the line's quantity column
    std::string_view conference;    // CONFERENCIA.TIPO and ITENS_VENDA_COMPOSTO.TIPO_VENDA
    std::string_view calculated;    // ITENS_PRODUTO_CAMPO_CALCULADO.TIPO
    std::string_view document;      // PC's document column
    std::string_view first_filter;  // the document condition of each half
    std::string_view second_filter;
    std::string_view category;  // the budget's category join, or nothing
};

// The sum of the conference rows of a line (of a component: `component`).
std::string conferred(std::string_view expression, std::string_view conference,
                      std::string_view component) {
    // Builds a scalar subquery over the line's conference rows. For example,
    // ("CF.QTD_CONFERENCIA", "ORC", "") sums QTD_CONFERENCIA where CHAVE_ITEM = PC.NREG and TIPO =
    // 'ORC'. With no rows the result is NULL.
    return "(SELECT SUM(" + std::string(expression) +
           ") FROM CONFERENCIA CF WHERE CF.CHAVE_ITEM = PC.NREG" + std::string(component) +
           " AND CF.TIPO = '" + std::string(conference) + "')";
}

// The first half covers lines whose product is not a composition ('C'). A calculated field marked
// to count toward conference replaces the quantity with its RESULTADO. Worked example: quantity
// 10, returned 2, conference rows summing 6 with 1 returned; 6 differs from 10, so the amount to
// deliver is 10 − 2 − (6 − 1) = 3.
std::string items_statement(const ItemsKind& k) {
    const std::string q(k.quantity);
    const std::string unit_value =
        " NVL(NVL(PC.VL_UNITARIO_ACRESCIMO,0) + (NVL(PC.VL_IPI,0) / NULLIF(NVL(PC.QUANTIDADE,0),0))"
        " + (NVL(PC.VL_ICMS_SUB,0) / NULLIF(NVL(PC.QUANTIDADE,0),0)),0) VL_UNITARIO";
    const std::string component = " AND CF.CD_ITENS_PROD = IV.CD_ITENS_PRODUCAO";
    // What was conferred and not given back is delivered; a line without
    // conference rows has its whole quantity to deliver.
    const std::string first =
        "SELECT PC.CD_PRODUTO, PR.CD_PRODUTO_ORIGINAL,"
        " SUBSTR(PR.NO_PRODUTO || F_CONCATENA_PROD_CALC(PC.CD_PRODUTO, '" +
        std::string(k.calculated) + "', PC." + std::string(k.document) +
        ", PC.NREG), 1, 200) NO_PRODUTO,"
        " DECODE(K.AO_CONSIDERA_QTD_CONF, NULL, PC." +
        q + ", K.RESULTADO) QUANTIDADE," + " CASE WHEN PC." + q + " = " +
        conferred("CF.QTD_CONFERENCIA", k.conference, "") + " THEN 0 ELSE NVL(PC." + q +
        " - NVL(PC.QTD_DEVOLUCAO,0) - NVL(" +
        conferred("CF.QTD_CONFERENCIA - CF.QTD_DEV", k.conference, "") +
        ",0), 0) END QTD_ENTREGAR,"
        " PC.QTD_DEVOLUCAO," +
        unit_value + " FROM " + std::string(k.table) + " PC, PRODUTO PR, " + std::string(k.header) +
        ", (SELECT IP.CHAVE, IP.CD_PRODUTO_PAI, IP.NREG_CHAVE, P.AO_CONSIDERA_QTD_CONF,"
        "          IP.RESULTADO"
        "     FROM ITENS_PRODUTO_CAMPO_CALCULADO IP, PRODUTO_CAMPO_CALCULADO P"
        "    WHERE IP.CD_PRODUTO_CAMPO_CALCULADO = P.CD_PRODUTO_CAMPO_CALCULADO"
        "      AND P.AO_CONSIDERA_QTD_CONF = 'S' AND IP.TIPO = '" +
        std::string(k.calculated) + "') K" +
        (k.category.empty() ? "" : ", CATEGORIA_COTACAO_ORCAMENTO CP") +
        " WHERE PC.CD_PRODUTO = PR.CD_PRODUTO AND PR.TIPO_COMPOSICAO <> 'C'" +
        std::string(k.category) + " AND K.CHAVE(+) = PC." + std::string(k.document) +
        " AND PC.CD_PRODUTO = K.CD_PRODUTO_PAI(+) AND PC.NREG = K.NREG_CHAVE(+)" +
        std::string(k.first_filter);
    // The second half lists the components of produced lines. QTD_TOTAL of the component is
    // reduced by its per-unit QTD times the line's returned units. For example, QTD 3, QTD_TOTAL
    // 12 and 1 returned leave 12 − 3 = 9, less what was conferred. The conference sums are
    // restricted to that component.
    const std::string second =
        "SELECT IV.CD_PRODUTO, PR.CD_PRODUTO_ORIGINAL, PR.NO_PRODUTO,"
        " IV.QTD_UTILIZADA QUANTIDADE,"
        " CASE WHEN IVC.QTD_TOTAL = " +
        conferred("CF.QTD_CONFERENCIA", k.conference, component) +
        " THEN 0 ELSE NVL(IVC.QTD_TOTAL - IVC.QTD * NVL(PC.QTD_DEVOLUCAO,0) - NVL(" +
        conferred("CF.QTD_CONFERENCIA - CF.QTD_DEV", k.conference, component) +
        ",0), 0) END QTD_ENTREGAR,"
        " (PC.QTD_DEVOLUCAO * IVC.QTD) QTD_DEVOLUCAO," +
        unit_value + " FROM " + std::string(k.table) +
        " PC, PRODUTO PR, ITENS_PRODUCAO IV, PRODUCAO P, " + std::string(k.header) +
        ", ITENS_VENDA_COMPOSTO IVC"
        " WHERE PR.CD_PRODUTO = IV.CD_PRODUTO AND P.CD_PRODUCAO = IV.CD_PRODUCAO"
        " AND P.CD_PRODUCAO = PC.CD_PRODUCAO AND PC.NREG = IVC.NREG_PECAS"
        " AND PR.CD_PRODUTO = IVC.CD_PRODUTO AND IVC.TIPO_VENDA = '" +
        std::string(k.conference) + "'" + std::string(k.second_filter);
    // ROWNUM numbers only the rows that pass the filter, in the inner order of name, product and
    // quantity. The result is then sorted by product and by that number. Lines with nothing to
    // deliver and nothing returned are left out.
    return " SELECT ROWNUM CD_SEQUENCIA, X.* FROM (" + first + " UNION " + second +
           " ORDER BY 3, 1, 4) X WHERE ((X.QTD_ENTREGAR > 0) OR (X.QTD_DEVOLUCAO > 0))"
           " ORDER BY CD_PRODUTO, CD_SEQUENCIA";
}

const std::string& budget_items() {
    static const std::string sql = items_statement({
        .table = "PECAS_ORCAMENTO",
        .header = "ORCAMENTO V",
        .quantity = "QUANTIDADE",
        .conference = "ORC",
        .calculated = "O",
        .document = "CD_ORCAMENTO",
        .first_filter = " AND V.CD_ORCAMENTO = PC.CD_ORCAMENTO"
                        " AND V.CD_SEQUENCIA = PC.CD_SEQUENCIA_ORC"
                        " AND PC.CD_ORCAMENTO = :CODIGO AND PC.CD_SEQUENCIA_ORC = :SEQUENCIA",
        .second_filter = " AND V.CD_ORCAMENTO = PC.CD_ORCAMENTO"
                         " AND V.CD_SEQUENCIA = PC.CD_SEQUENCIA_ORC"
                         " AND PC.CD_ORCAMENTO = :CODIGO AND PC.CD_SEQUENCIA_ORC = :SEQUENCIA",
        .category = " AND PC.CD_PROD_CATEG_COT_ORC = CP.CD_CATEGORIA(+)",
    });
    return sql;
}

// Built once. Sales are keyed by NR_VENDA alone, so only :CODIGO is bound.
const std::string& sale_items() {
    static const std::string sql = items_statement({
        .table = "ITENS_VENDA_BALCAO",
        .header = "VENDAS_BALCAO V",
        .quantity = "QTD_PRODUTO",
        .conference = "VB",
        .calculated = "V",
        .document = "NR_VENDA",
        .first_filter = " AND V.NR_VENDA = PC.NR_VENDA AND PC.NR_VENDA = :CODIGO",
        .second_filter = " AND V.NR_VENDA = PC.NR_VENDA AND V.NR_VENDA = :CODIGO",
        .category = "",
    });
    return sql;
}

// Each item statement must produce these column aliases. VL_UNITARIO goes through money_text.
const std::vector<shared::ColumnField<THistorico_Itens_Produto>> kItemFields = {
    {"CD_PRODUTO", &THistorico_Itens_Produto::FCd_Produto},
    {"CD_PRODUTO_ORIGINAL", &THistorico_Itens_Produto::FCd_Produto_Original},
    {"NO_PRODUTO", &THistorico_Itens_Produto::FNo_Produto},
    {"QUANTIDADE", &THistorico_Itens_Produto::FQuantidade},
    {"QTD_ENTREGAR", &THistorico_Itens_Produto::FQtd_Entregar},
    {"QTD_DEVOLUCAO", &THistorico_Itens_Produto::FQtd_Devolucao},
    {"VL_UNITARIO", &THistorico_Itens_Produto::FVl_Unitario, money_text},
};

}  // namespace

std::optional<transfer::TListaHistorico_Pedido> GetListaHistorico_Pedido(
    ServerModule& module, std::string_view, std::string_view vCd_Operador,
    std::string_view vCd_Cliente, std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim) {
    // PerWindow fetches each kind of line once for the documents of the window being sent.
    return historico_pedido(module, vCd_Operador, vCd_Cliente, vTipo, vInicio, vFim,
                            ChildFetch::PerWindow);
}

std::optional<transfer::TListaHistorico_Pedido> GetListaHistorico_PedidoPorDocumento(
    ServerModule& module, std::string_view, std::string_view vCd_Operador,
    std::string_view vCd_Cliente, std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim) {
    // Same list as GetListaHistorico_Pedido, except that the lines are fetched document by
    // document (PerRow).
    return historico_pedido(module, vCd_Operador, vCd_Cliente, vTipo, vInicio, vFim,
                            ChildFetch::PerRow);
}

// Reads the documents that remember stored during the last document list. If there is none, or
// every one is a quotation, it returns an empty optional rather than an empty list.
std::optional<transfer::TListaHistorico_Itens> GetListaHistorico_Itens(ServerModule& module,
                                                                       std::string_view,
                                                                       std::string_view,
                                                                       std::string_view) {
    std::optional<transfer::TListaHistorico_Itens> list;
    // Quotations have nothing to deliver.
    for (const PedidoRow& pedido : module.cds_pedidos()) {
        // Quotations get no entry at all, not even one without products.
        if (pedido.tipo == kCotacao)
            continue;
        module.log("Tipo: " + pedido.tipo + " - Código: " + std::to_string(pedido.codigo));
        if (!list)
            list.emplace();
        THistorico_Itens& item = list->FListaHistorico_Itens.emplace_back();
        item.FCodigo = std::to_string(pedido.codigo);
        item.FTipo = pedido.tipo;
        item.FCd_Cliente = std::to_string(pedido.cd_cliente);

        // Any other kind still gets its entry, with codes but no products.
        const std::string* sql = pedido.tipo == kOrcamento     ? &budget_items()
                                 : pedido.tipo == kVendaBalcao ? &sale_items()
                                                               : nullptr;
        if (!sql)
            continue;
        db::Binds binds{{"CODIGO", pedido.codigo}};
        // This is a pointer comparison with the static budget string, not a text comparison.
        if (sql == &budget_items())
            binds.push_back({"SEQUENCIA", pedido.sequencia});
        const db::ResultSet rows = module.connection().query(*sql, binds);
        // A document with nothing left to deliver keeps its entry, with an empty product list.
        if (rows.empty())
            continue;
        // Column positions are looked up once per result set and then applied to each of its rows.
        const auto positions = shared::detail::field_positions(rows, kItemFields);
        for (const auto& values : rows.rows)
            shared::detail::map_row(values, kItemFields, positions,
                                    item.FHistorico_Itens_Produto.emplace_back());
    }
    module.log("Atualização de histórico de itens de pedido - Processo Finalizado.");
    module.log(shared::kDashes);
    return list;
}

void bind_historico(server::rpc::MethodTable& table) {
    // Both registrations share the static declarations above. Historico_Items is bound without a
    // declaration, since it builds its rows by hand.
    shared::bind_list<GetListaHistorico_Pedido>(table, "Historico_Pedido", all_customers());
    shared::bind_list<GetListaHistorico_Itens>(table, "Historico_Itens");
}

}  // namespace dero::methods::orders
