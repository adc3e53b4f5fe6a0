/*
 * Tests the order-history methods against an order fixture database seeded with customers 900001
 * and 900002, both linked to operator 901. GetListaHistorico_Pedido lists each customer's counter
 * sales, budgets and open quotations with their lines; its kind argument selects the full list, a
 * count (T) or a window (I), and GetListaHistorico_PedidoPorDocumento must return the same list.
 * GetListaHistorico_Itens works from the documents the same session was last sent, so its result
 * depends on an earlier list call in that module and is cleared by a count call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/error.hpp"
#include "errors/error_kind.hpp"
#include "methods/orders/historico.hpp"
#include "methods/orders/order_fixture.hpp"
#include "transfer/json_writer.hpp"

namespace dero::methods::orders::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using transfer::THistorico_Pedido;

// Customer 900001 (and 900002) served by operator 901, with documents of
// their own; the demo's documents belong to other operators.
class History : public OrderDatabase {
  protected:
    // Links both customers to operator 901 through category 901 with the mobile flag set, and adds
    // status 901, which budgets pass as their status code.
    History() {
        for (const char* sql : {
                 "INSERT INTO CATEGORIA_COTACAO_ORCAMENTO (CD_CATEGORIA, DS_CATEGORIA) "
                 "VALUES (901, 'Teste')",
                 "INSERT INTO CLIENTE_CATEGORIA_OPERADOR (CD_CLIENTE, CD_CATEGORIA, CD_OPERADOR, "
                 "AO_MOBILE) VALUES (900001, 901, 901, 'S')",
                 "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE) VALUES (900002, 'Outro')",
                 "INSERT INTO CLIENTE_CATEGORIA_OPERADOR (CD_CLIENTE, CD_CATEGORIA, CD_OPERADOR, "
                 "AO_MOBILE) VALUES (900002, 901, 901, 'S')",
                 "INSERT INTO STATUS (CD_STATUS, DESCRICAO) VALUES (901, 'EM ABERTO')",
             })
            db().execute(sql);
    }

    // A counter sale closed `days` ago, worth `value`, with one line.
    void sale(std::int64_t nr, std::int64_t customer = 900001, int days = 1,
              const std::string& extra_columns = "", const std::string& extra_values = "") {
        // Opening and closing dates are both `days` ago; the optional column and value texts are
        // spliced raw into the statement, so each must begin with a comma, e.g. ", AO_CANCELADO"
        // with ", 'S'".
        db().execute(
            "INSERT INTO VENDAS_BALCAO (NR_VENDA, DATA, CD_CLIENTE, VL_TOTAL_LIQUIDO,"
            " VL_TOTAL_PECAS, DT_ENCERRAMENTO" +
                extra_columns + ") VALUES (:NR, SYSDATE - :D, :C, 1234.5, 1234.5, SYSDATE - :D" +
                extra_values + ")",
            {{"NR", nr}, {"D", std::int64_t{days}}, {"C", customer}});
        // Every sale gets one T-1 line whose NREG is nr * 10, e.g. 800001010 for sale 80000101.
        sale_line(nr, nr * 10, "T-1", 2, 5, 1, 0);
    }
    void sale_line(std::int64_t nr, std::int64_t nreg, const char* produto, double qtd,
                   double unitario, double ipi, double icms_sub) {
        // NREG doubles as the sequence and the quantity fills both quantity columns, so each line
        // needs a distinct nreg.
        db().execute(
            "INSERT INTO ITENS_VENDA_BALCAO (NREG, NR_VENDA, CD_SEQUENCIA, CD_PRODUTO,"
            " QTD_PRODUTO, QUANTIDADE, VL_UNITARIO_ACRESCIMO, VL_IPI, VL_ICMS_SUB)"
            " VALUES (:R, :NR, :R, :P, :Q, :Q, :U, :I, :S)",
            {{"R", nreg},
             {"NR", nr},
             {"P", std::string(produto)},
             {"Q", qtd},
             {"U", unitario},
             {"I", ipi},
             {"S", icms_sub}});
    }
    void budget(std::int64_t nr, std::int64_t seq, const std::string& status) {
        // status is concatenated into the statement, so "NULL" stores a null status and "901" the
        // open status.
        db().execute(
            "INSERT INTO ORCAMENTO (CD_ORCAMENTO, CD_SEQUENCIA, DT_ORCAMENTO, CD_CLIENTE,"
            " CD_STATUS, VL_TOTAL_LIQUIDO, VL_TOTAL_PECAS, DT_ENCERRAMENTO)"
            " VALUES (:NR, :S, SYSDATE - 2, 900001, " +
                status + ", 100, 100, SYSDATE - 2)",
            {{"NR", nr}, {"S", seq}});
    }

    std::vector<THistorico_Pedido> rows(std::string_view cliente = "900001",
                                        std::string_view tipo = "", std::int32_t inicio = 0,
                                        std::int32_t fim = 0) {
        // Empty first argument and operator 901; an empty tipo asks for the full list, and an
        // empty result becomes an empty vector.
        auto list = GetListaHistorico_Pedido(module(), "", "901", cliente, tipo, inicio, fim);
        return list ? list->FListaHistorico_Pedido : std::vector<THistorico_Pedido>{};
    }
    // Type and code pairs let the tests compare order as well as membership.
    static std::vector<std::string> codes(const std::vector<THistorico_Pedido>& documents) {
        std::vector<std::string> out;
        for (const auto& d : documents)
            out.push_back(d.FTipo + " " + d.FCodigo);
        return out;
    }
    const THistorico_Pedido& find(const std::vector<THistorico_Pedido>& documents,
                                  const std::string& codigo) {
        for (const auto& d : documents)
            if (d.FCodigo == codigo)
                return d;
        // Throwing turns a missing document into a test failure instead of a dangling reference.
        throw std::runtime_error("no document " + codigo);
    }
};

TEST_F(History, FiveHighestDocumentsOfEachKindPerCustomerWithinThePeriod) {
    for (std::int64_t nr = 80000001; nr <= 80000008; ++nr)
        sale(nr);
    // Higher numbers that must not take a place among the five.
    sale(80000020, 900001, 1, ", AO_CANCELADO", ", 'S'");
    sale(80000021, 900001, 1, ", VL_DEVOLUCAO", ", 10");
    // 400 days back places this sale outside the period even though its number is the highest.
    sale(80000022, 900001, 400);
    sale(80000023, 900002);  // another customer: five places of its own

    EXPECT_THAT(codes(rows()), ElementsAre("Venda balcão 80000008", "Venda balcão 80000007",
                                           "Venda balcão 80000006", "Venda balcão 80000005",
                                           "Venda balcão 80000004"));
    // "null" and an empty text mean every customer of the operator.
    for (std::string_view all : {"null", ""})
        EXPECT_EQ(codes(rows(all)).back(), "Venda balcão 80000023") << all;
    // The other customer's one sale comes last in the all-customers list and is the only entry
    // when that customer is asked for alone.
    EXPECT_THAT(codes(rows("900002")), ElementsAre("Venda balcão 80000023"));
    // Another operator's customers are not listed.
    EXPECT_FALSE(GetListaHistorico_Pedido(module(), "", "902", "null", "", 0, 0));
}

TEST_F(History, DocumentFields) {
    // One sale, a budget with the open status and one with none, and quotations covering the open,
    // closed, converted and zero-value cases.
    sale(80000101);
    budget(80000201, 1, "901");
    budget(80000202, 1, "NULL");
    db().execute(
        "INSERT INTO COTACAO (CD_COTACAO, DT_COTACAO, CD_CLIENTE, VL_TOTAL_LIQUIDO,"
        " VL_TOTAL_PECAS, AOENCERRAMENTO) VALUES (80000301, SYSDATE, 900001, 50, 50, 'N')");
    // Two observations on one quotation; the one with the higher key, 'recente', is the one
    // reported.
    db().execute(
        "INSERT INTO HISTORICO_OBS_COTACAO (CD_HISTORICO_OBS_COTACAO, CD_COTACAO, OBS)"
        " VALUES (8000301, 80000301, 'antiga')");
    db().execute(
        "INSERT INTO HISTORICO_OBS_COTACAO (CD_HISTORICO_OBS_COTACAO, CD_COTACAO, OBS)"
        " VALUES (8000302, 80000301, 'recente')");
    // Closed quotations, and those already turned into a budget, are not open.
    db().execute(
        "INSERT INTO COTACAO (CD_COTACAO, DT_COTACAO, CD_CLIENTE, VL_TOTAL_LIQUIDO,"
        " VL_TOTAL_PECAS, AOENCERRAMENTO) VALUES (80000302, SYSDATE, 900001, 50, 50, 'S')");
    db().execute(
        "INSERT INTO COTACAO (CD_COTACAO, DT_COTACAO, CD_CLIENTE, VL_TOTAL_LIQUIDO,"
        " VL_TOTAL_PECAS, CD_ORCAMENTO) VALUES (80000303, SYSDATE, 900001, 50, 50, 7)");
    // Nothing to sell: dropped.
    db().execute(
        "INSERT INTO COTACAO (CD_COTACAO, DT_COTACAO, CD_CLIENTE, VL_TOTAL_LIQUIDO,"
        " VL_TOTAL_PECAS) VALUES (80000304, SYSDATE, 900001, 0, 50)");

    const auto documents = rows();
    // Quotations first, then budgets by descending number, then the sale; the closed, converted
    // and zero-value quotations are absent.
    EXPECT_THAT(codes(documents), ElementsAre("Cotação 80000301", "Orçamento 80000202",
                                              "Orçamento 80000201", "Venda balcão 80000101"));
    const auto& venda = find(documents, "80000101");
    // Values use a dot for thousands and a comma for decimals: 1234.5 becomes 1.234,50.
    EXPECT_EQ(venda.FValor, "1.234,50");
    EXPECT_EQ(venda.FVl_Produto, "1.234,50");
    EXPECT_EQ(venda.FVl_Devolucao, "0,00");
    EXPECT_EQ(venda.FVl_Conferido, "0,00");
    // Missing data gets placeholder texts rather than empty fields, except for the logistics code.
    EXPECT_EQ(venda.FStatus, "Sem Status");
    EXPECT_EQ(venda.FHistorico, "Sem histórico");
    EXPECT_EQ(venda.FNota_Fiscal, "0");
    EXPECT_EQ(venda.FCd_Logistica, "");
    // The stored status EM ABERTO comes back with only initial capitals.
    EXPECT_EQ(find(documents, "80000201").FStatus, "Em Aberto");
    EXPECT_EQ(find(documents, "80000202").FStatus, "Sem Status");
    EXPECT_EQ(find(documents, "80000301").FHistorico, "recente");
}

TEST_F(History, BadArgumentsAreRefusedBeforeAnyStatement) {
    // A customer that is neither a number nor "null", and a non-numeric operator, must both be
    // refused with BadArgument.
    for (auto [operador, cliente] : {std::pair{"901", "abc"}, std::pair{"x", "null"}}) {
        try {
            GetListaHistorico_Pedido(module(), "", operador, cliente, "", 0, 0);
            ADD_FAILURE() << operador << " " << cliente;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::BadArgument);
        }
    }
}

// One document of every kind of lines: a sale not invoiced (with a line of
// quantity 0), a budget invoiced through a delivery with a returned product,
// and an open quotation.
class HistoryLines : public History {
  protected:
    // The budget has a pieces line, a delivery with invoice 555 whose one item was conferred with
    // one unit returned, an invoice line of 4 at 10 with discount 4, and a returned T-2 line that
    // no delivery carried.
    HistoryLines() {
        sale(80000101);
        sale_line(80000101, 800001012, "T-2", 0, 3, 1, 0);
        budget(80000201, 1, "901");
        for (const char* sql : {
                 "INSERT INTO PECAS_ORCAMENTO (NREG, CD_ORCAMENTO, CD_SEQUENCIA_ORC, CD_SEQUENCIA,"
                 " CD_PRODUTO, QUANTIDADE, VL_UNITARIO_ACRESCIMO) VALUES (8000201, 80000201, 1, 1,"
                 " 'T-1', 4, 10)",
                 "INSERT INTO LOGISTICA (CD_LOGISTICA, TIPO_VENDA, NR_VENDA, CD_SEQ, NR_NOTA)"
                 " VALUES (8000201, 'O', 80000201, 1, 555)",
                 "INSERT INTO ITENS_LOGISTICA (CD_ITEM_LOGISTICA, CD_LOGISTICA, CD_ITEM, QTD,"
                 " NREG_CONFERENCIA, VL_TOTAL, VL_IPI) VALUES (8000201, 8000201, 'T-1', 2,"
                 " 8000201, 24, 2)",
                 "INSERT INTO CONFERENCIA (NREG, TIPO, CHAVE_ITEM, QTD_CONFERENCIA, QTD_DEV)"
                 " VALUES (8000201, 'ORC', 8000201, 2, 1)",
                 "INSERT INTO ITENS_NOTA_FISCAL (NREG, NR_DA_NOTA, CD_PRODUTO, QTD, VL_UNITARIO,"
                 " DESCONTO, VL_ACRESCIMO, VL_TOTAL) VALUES (8000201, 555, 'T-1', 4, 10, 4, 0, 40)",
                 "INSERT INTO DEVOLUCAO (NREG, TIPO, CHAVE_ORI, SEQUENCIA_ORI, CD_PRODUTO, QTD,"
                 " VL_UNITARIO, VL_TOTAL) VALUES (8000201, 'O', 80000201, 1, 'T-2', 1, 5.5, 5.5)",
                 "INSERT INTO COTACAO (CD_COTACAO, DT_COTACAO, CD_CLIENTE, VL_TOTAL_LIQUIDO,"
                 " VL_TOTAL_PECAS, AOENCERRAMENTO) VALUES (80000301, SYSDATE, 900001, 50, 50, 'N')",
                 "INSERT INTO PECAS_COTACAO (NREG, CD_COTACAO, CD_SEQUENCIA, CD_PRODUTO,"
                 " QUANTIDADE, VL_UNITARIO_ACRESCIMO) VALUES (8000301, 80000301, 1, 'T-2', 5, 10)",
             })
            db().execute(sql);
    }

    using Lines = std::vector<std::vector<std::string>>;
    // Flattens each line to product, quantity, unit value, total and returned quantity, all as
    // formatted texts.
    static Lines lines_of(const THistorico_Pedido& document) {
        Lines out;
        for (const auto& l : document.FHistorico_Pedido_Itens)
            out.push_back({l.FCd_Produto, l.FQuantidade, l.FValor_Unitario, l.FValor_Total,
                           l.FQtd_Devolucao});
        return out;
    }
};

TEST_F(HistoryLines, EveryKindOfLinesOneStatementPerKindAsPerDocument) {
    // The engine divides by zero as Oracle does, so the guarded formulas matter.
    EXPECT_THROW(db().query("SELECT 1 / 0 FROM DUAL"), db::DatabaseError);

    // Below, the sale's zero-quantity T-2 line shows unit 0,00 rather than raising the division
    // error checked above, and the budget's invoice line of 4 at 10 with discount 4 gives total 36
    // and unit 9.
    auto documents = rows();
    EXPECT_EQ(lines_of(find(documents, "80000101")),
              (Lines{{"T-1", "2", "5,50", "12,00", "0"}, {"T-2", "0", "0,00", "0,00", "0"}}));
    // Invoice lines, then the returned product no delivery carried.
    EXPECT_EQ(lines_of(find(documents, "80000201")),
              (Lines{{"T-1", "4", "9,00", "36,00", "0"}, {"T-2", "1", "5,50", "5,50", "1"}}));
    // The invoice number comes from the delivery row, and the conferred value from its item total
    // of 24.
    EXPECT_EQ(find(documents, "80000201").FNota_Fiscal, "555");
    EXPECT_EQ(find(documents, "80000201").FVl_Conferido, "24,00");
    EXPECT_EQ(lines_of(find(documents, "80000301")), (Lines{{"T-2", "5", "10,00", "50,00", "0"}}));
    // The per-document variant must build exactly the same list.
    EXPECT_EQ(GetListaHistorico_PedidoPorDocumento(module(), "", "901", "900001", "", 0, 0)
                  ->FListaHistorico_Pedido,
              documents);

    // With the logistics integration, the delivered lines of the invoice.
    db().execute("UPDATE PARAMETRO SET VALOR = 'S' WHERE CHAVE = 'AO_UTILIZA_INTEGRACAO_GERBO'");
    documents = rows();
    EXPECT_EQ(lines_of(find(documents, "80000201")),
              (Lines{{"T-1", "2", "11,00", "24,00", "1"}, {"T-2", "1", "5,50", "5,50", "1"}}));
    EXPECT_EQ(lines_of(find(documents, "80000101")).size(), 2u);
    EXPECT_EQ(GetListaHistorico_PedidoPorDocumento(module(), "", "901", "900001", "", 0, 0)
                  ->FListaHistorico_Pedido,
              documents);
}

// Four more sales for 900002 make the list span several two-document windows.
TEST_F(HistoryLines, WindowsCoverTheListOnceInOrder) {
    for (std::int64_t nr = 80000001; nr <= 80000004; ++nr)
        sale(nr, 900002);
    const auto all = rows("null");
    // Kind T returns a single entry whose FQtd_Registro holds the length of the full list.
    const auto count = rows("null", "T");
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(count[0].FQtd_Registro, std::to_string(all.size()));
    std::vector<THistorico_Pedido> windows;
    // Windows are 1-based and inclusive at both ends: first 1 covers entries 1 and 2, first 3
    // covers entries 3 and 4; concatenated, they must reproduce the list with no gap or repeat.
    for (std::int32_t first = 1; first <= static_cast<std::int32_t>(all.size()); first += 2)
        for (auto& d : rows("null", "I", first, first + 1))
            windows.push_back(d);
    EXPECT_EQ(windows, all);
}

TEST_F(HistoryLines, ItemsOfTheDocumentsTheSessionWasLastSent) {
    // Before any history call, and in another session: no list.
    EXPECT_FALSE(GetListaHistorico_Itens(module(), "", "", ""));
    rows();
    EXPECT_FALSE(GetListaHistorico_Itens(*new_module(), "", "", ""));

    // The items come from the documents that the list call above sent to this session.
    const auto items = GetListaHistorico_Itens(module(), "", "", "");
    ASSERT_TRUE(items);
    // Each document flattens to product/ordered/to deliver/returned/unit per line; the budget's
    // T-1 shows 4 ordered and 3 to deliver after its conference.
    std::vector<std::string> seen;
    for (const auto& document : items->FListaHistorico_Itens) {
        std::string line = document.FTipo + " " + document.FCodigo + ":";
        for (const auto& p : document.FHistorico_Itens_Produto)
            line += " " + p.FCd_Produto + "/" + p.FQuantidade + "/" + p.FQtd_Entregar + "/" +
                    p.FQtd_Devolucao + "/" + p.FVl_Unitario;
        seen.push_back(line);
    }
    // In the order sent, quotations left out; a line never conferred has all
    // of its quantity to deliver, a line of quantity 0 nothing.
    EXPECT_THAT(seen, ElementsAre("Orçamento 80000201: T-1/4/3/0/10,00",
                                  "Venda balcão 80000101: T-1/2/2/0/5,50"));
    // The call's log output ends with a separator line.
    EXPECT_EQ(log_lines().back(), "----------------------------");

    // The same session after a count call: the documents are forgotten.
    rows("900001", "T");
    EXPECT_FALSE(GetListaHistorico_Itens(module(), "", "", ""));
}

}  // namespace
}  // namespace dero::methods::orders::test
