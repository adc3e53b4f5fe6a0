/*
 * Recomputes the header totals of a quotation, counter sale or budget from its lines and writes
 * them back. document_of maps the kind letter to a Document that names the header table, its key
 * and how the product lines are read. product_totals_sql builds one aggregate SELECT over the
 * lines, wrapping sums in PCK_UTILITARIOS.F_ROUND_ABNT at two decimals. Quotations and budgets
 * also run a services aggregate. AtualizaValoresTabelas reads the header's freight and discount,
 * runs the aggregates with the same :COD bind, combines them into the net total and issues one
 * UPDATE on the header row.
 */
#include "methods/orders/atualiza_valores_tabelas.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "db/connection.hpp"
#include "methods/orders/number_text.hpp"

namespace dero::methods::orders {

namespace {

// What differs between the product totals of the three kinds.
struct ProductLines {
    // The line table, and the column in it that holds the header's number bound as :COD.
    const char* table;
    const char* key;
    bool rejected_filter;   // lines marked ITEM_REJEITADO = 'S' left out
    const char* quantity;   // QUANTIDADE or QTD_PRODUTO
    const char* composite;  // ITENS_VENDA_COMPOSTO.TIPO_VENDA of its rows
    bool counter_sale;      // PECAS_ACRES from the plain unit price, no outer rounding
};

// One kind of document. When `services` is null, the UPDATE writes a single VL_TOTAL_ACRESCIMO.
// Otherwise it writes separate product and service additions and the service total.
struct Document {
    const char* header;
    const char* key;
    ProductLines products;
    const char* services;  // service totals statement, or nullptr
};

// Works on SQL text, not numbers, so R(R(x)) yields a statement that rounds twice, once inside the
// other.
std::string R(const std::string& x) {
    return "PCK_UTILITARIOS.F_ROUND_ABNT(" + x + ", 2, 'S')";
}

// A tax column of a line: its own value, or for a composite product the
// rounded sum over the rows of its components.
std::string line_tax(const ProductLines& p, const char* column) {
    // A composite product (TIPO_COMPOSICAO 'C') ignores its own column. It sums the
    // ITENS_VENDA_COMPOSTO rows whose NREG_PECAS is the line's NREG and whose TIPO_VENDA is
    // p.composite: 'COT' for quotations and budgets, 'VB' for counter sales.
    return std::string("CASE WHEN PT.TIPO_COMPOSICAO = 'C' THEN ") +
           R(std::string("(SELECT SUM(NVL(I.") + column +
             ",0)) FROM ITENS_VENDA_COMPOSTO I WHERE I.NREG_PECAS = PC.NREG AND I.TIPO_VENDA = '" +
             p.composite + "')") +
           " ELSE NVL(PC." + column + ",0) END";
}

std::string free_zone_tax(const ProductLines& p, const char* flag, const char* column) {
    // A free-zone tax counts only on lines whose flag column is 'S'. Every other line contributes
    // 0, so the SUM never sees a null from this term.
    return std::string("CASE WHEN PC.") + flag + " = 'S' THEN " + line_tax(p, column) +
           " ELSE 0 END";
}

std::string product_totals_sql(const ProductLines& p) {
    // The agency value, when non-zero, replaces the unit price in the gross and net product sums.
    const std::string price =
        "CASE WHEN NVL(PC.VL_INFO_AGENCIAMENTO,0) = 0 THEN NVL(PC.VL_UNITARIO,0) "
        "ELSE PC.VL_INFO_AGENCIAMENTO END";
    const std::string qty = std::string("NVL(PC.") + p.quantity + ",0)";
    const std::string discount = R("NVL(PC.VL_DESCONTO,0)");
    // For a counter sale each line is rounded on its own, and the rounded lines are then summed
    // with no rounding around the sum. Example: unit 2.50, quantity 3, discount 1, addition 0.50
    // gives 7.50 - 1 + 0.50 = 7.00 for that line.
    const std::string pecas_acres =
        p.counter_sale ? "SUM(" +
                             R(R("NVL(PC.VL_UNITARIO,0) * " + qty) + " - " + discount +
                               " + NVL(PC.VL_ACRESCIMO,0)") +
                             ")"
                       : R("SUM(" + R(price + " * " + qty + " + NVL(PC.VL_ACRESCIMO,0)") + " - " +
                           discount + ")");
    // PECAS_BRUTO is price times quantity rounded per line and again over the sum. DESCONTO and
    // VL_ACRESCIMO are plain sums, rounded once.
    std::string sql = "SELECT " + pecas_acres + " PECAS_ACRES, " +
                      R("SUM(" + R(price + " * " + qty) + ")") + " PECAS_BRUTO, " +
                      R("SUM(NVL(PC.VL_DESCONTO,0))") + " DESCONTO, " +
                      R("SUM(NVL(PC.VL_ACRESCIMO,0))") + " VL_ACRESCIMO";
    // The substitution, IPI and poor-fund taxes use line_tax, so composite products take their
    // components' rows.
    for (const char* column : {"VL_ICMS_SUB", "VL_IPI", "VL_ICMS_SUB_POBR", "VL_ICMS_SUB_RET_POBR"})
        sql += ", " + R("SUM(" + line_tax(p, column) + ")") + " " + column;
    sql += ", " + R("SUM(" + free_zone_tax(p, "AO_ICMS_ZF", "VL_ICMS") + ")") + " VL_ICMS_ZF";
    sql += ", " + R("SUM(" + free_zone_tax(p, "AO_PIS_ZF", "VL_PIS") + ")") + " VL_PIS_ZF";
    sql += ", " + R("SUM(" + free_zone_tax(p, "AO_COFINS_ZF", "VL_COFINS") + ")") + " VL_COFINS_ZF";
    // PRODUTO is joined only to read TIPO_COMPOSICAO. :COD is the single bind the statement needs.
    sql += std::string(" FROM ") + p.table + " PC, PRODUTO PT WHERE PC.CD_PRODUTO = PT.CD_PRODUTO" +
           " AND PC." + p.key + " = :COD";
    // Quotations and budgets drop rejected lines; counter-sale lines have no such filter.
    if (p.rejected_filter)
        sql += " AND PC.ITEM_REJEITADO = 'N'";
    return sql;
}

const Document* document_of(std::string_view kind) {
    // Built once, on the first call. The quotation's services query drops rejected service lines;
    // the budget's reads all of them.
    static const Document quotation{
        "COTACAO",
        "CD_COTACAO",
        {"PECAS_COTACAO", "CD_COTACAO", true, "QUANTIDADE", "COT", false},
        "SELECT SUM(SC.VL_TOTAL - SC.VL_DESCONTO) SERVICOS, "
        "SUM(ROUND(NVL(SC.VL_ACRESCIMO,0),2)) VL_ACRESCIMO FROM SERVICOS_COTACAO SC "
        "WHERE SC.CD_COTACAO = :COD AND SC.ITEM_REJEITADO = 'N'"};
    static const Document counter_sale{
        "VENDAS_BALCAO",
        "NR_VENDA",
        {"ITENS_VENDA_BALCAO", "NR_VENDA", false, "QTD_PRODUTO", "VB", true},
        nullptr};
    static const Document budget{
        "ORCAMENTO",
        "CD_ORCAMENTO",
        {"PECAS_ORCAMENTO", "CD_ORCAMENTO", true, "QUANTIDADE", "COT", false},
        "SELECT SUM(SC.VL_TOTAL - SC.VL_DESCONTO) SERVICOS, "
        "SUM(ROUND(NVL(SC.VL_ACRESCIMO,0),2)) VL_ACRESCIMO FROM SERVICOS_ORCAMENTO SC "
        "WHERE SC.CD_ORCAMENTO = :COD"};
    // The match is exact and case-sensitive. Any other letter gives nullptr, and the caller then
    // returns without touching the database.
    if (kind == "C")
        return &quotation;
    if (kind == "V")
        return &counter_sale;
    if (kind == "O")
        return &budget;
    return nullptr;
}

// A total read as a number; a null sum counts as 0.
double number(const db::ResultSet& rows, std::string_view column) {
    // No row and a null sum both give 0, so a missing aggregate adds nothing to the net total.
    if (rows.empty())
        return 0;
    const db::Value& value = rows.at(0, column);
    return value.is_null() ? 0 : value.as_number();
}

}  // namespace

// Example: 0.125 becomes 12.5, which rounds to the even 12, giving 0.12. 0.135 would round 13.5 up
// to 14.
double RoundTo2(double value) {
    // nearbyint rounds halves to even in the default rounding mode.
    return std::nearbyint(value * 100.0) / 100.0;
}

double VerificaValorFrete(double vValor, std::string_view tipo_coleta_rec) {
    // Only the sign is chosen; the magnitude is kept. Example: -30 with 'C' gives -30, and with
    // any other letter gives 30.
    return tipo_coleta_rec == "C" ? -std::fabs(vValor) : std::fabs(vValor);
}

void AtualizaValoresTabelas(server::session::ServerModule& module, std::string_view vTipo,
                            std::string_view vCodigo) {
    const Document* doc = document_of(vTipo);
    if (!doc)
        return;
    db::Connection& connection = module.connection();
    // The code is converted once, and the same bind serves the header read, both aggregates and
    // the UPDATE.
    const db::Binds cod{{"COD", db::Value(document_number(vCodigo))}};

    const auto header =
        connection.query(std::string("SELECT VL_FRETE, DESCONTO, TIPO_COLETA_REC FROM ") +
                             doc->header + " WHERE " + doc->key + " = :COD",
                         cod);
    // A missing header stops the run before any line is read or any row is written.
    if (header.empty())
        throw std::invalid_argument(std::string(doc->header) + " " + std::string(vCodigo) +
                                    " não encontrado");
    const double frete = number(header, "VL_FRETE");
    const double header_discount = number(header, "DESCONTO");

    const auto p = connection.query(product_totals_sql(doc->products), cod);
    // Stays without rows for the counter sale, which has no services statement. Its reads then
    // give 0.
    db::ResultSet s;
    if (doc->services)
        s = connection.query(doc->services, cod);

    // The freight term: a quotation gives it its sign, the others add it as stored.
    const double freight =
        vTipo == "C" ? VerificaValorFrete(frete, header.text(0, "TIPO_COLETA_REC")) : frete;
    // Header DESCONTO is not subtracted here. The product additions come in through PECAS_ACRES,
    // not on their own. Example: products 100, services 20, freight -10, ICMS_SUB 5, IPI 3,
    // ICMS_ZF 2 gives 116.
    const double liquido = RoundTo2(
        number(p, "PECAS_ACRES") + number(s, "SERVICOS") + freight + number(s, "VL_ACRESCIMO") +
        number(p, "VL_ICMS_SUB") + number(p, "VL_ICMS_SUB_POBR") +
        number(p, "VL_ICMS_SUB_RET_POBR") + number(p, "VL_IPI") - number(p, "VL_ICMS_ZF") -
        number(p, "VL_PIS_ZF") - number(p, "VL_COFINS_ZF"));

    std::string sql = std::string("UPDATE ") + doc->header +
                      " SET VL_TOTAL_LIQUIDO = :LIQUIDO, VL_TOTAL_PECAS = :PECAS, "
                      "VL_TOTAL_DESCONTO = :DESCONTO";
    // VL_TOTAL_DESCONTO is the header's own DESCONTO column plus the summed line discounts.
    db::Binds binds{{"LIQUIDO", db::Value(liquido)},
                    {"PECAS", db::Value(number(p, "PECAS_BRUTO"))},
                    {"DESCONTO", db::Value(header_discount + number(p, "DESCONTO"))}};
    if (doc->services) {
        sql +=
            ", VL_TOTAL_PRODUTO_ACRESCIMO = :PRODUTO_ACRESCIMO, VL_TOTAL_SERVICO_ACRESCIMO = "
            ":SERVICO_ACRESCIMO, VL_TOTAL_SERVICOS = :SERVICOS";
        binds.push_back({"PRODUTO_ACRESCIMO", db::Value(number(p, "VL_ACRESCIMO"))});
        binds.push_back({"SERVICO_ACRESCIMO", db::Value(number(s, "VL_ACRESCIMO"))});
        binds.push_back({"SERVICOS", db::Value(number(s, "SERVICOS"))});
    } else {
        sql += ", VL_TOTAL_ACRESCIMO = :ACRESCIMO";
        binds.push_back({"ACRESCIMO", db::Value(number(p, "VL_ACRESCIMO"))});
    }
    sql += std::string(" WHERE ") + doc->key + " = :COD";
    // The key bind goes last, matching the WHERE that was appended last.
    binds.push_back(cod.front());
    connection.execute(sql, binds);
}

}  // namespace dero::methods::orders
