// The order routines of the demo database do what demo/README.md says.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/error.hpp"
#include "demo/fixture.hpp"

namespace {

using dero::db::Value;

// Each test gets its own Fixture and connection. db is declared before c, so it exists when
// connect() runs in c's initializer.
class OrderProcedures : public ::testing::Test {
  protected:
    dero::demo::Fixture db;
    std::unique_ptr<dero::db::Connection> c = db.connect();

    // Arguments go in by position, and the returned vector is read by position as well. The tests
    // take the document number from index 13 and error texts from 14, 9, 7 or 6, depending on the
    // procedure.
    std::vector<Value> call(const std::string& name, std::vector<Value> args) {
        return c->call_procedure(name, args);
    }
    Value scalar(const std::string& sql) {
        auto rows = c->query(sql);
        // With no rows, a null Value is returned instead of indexing into an empty result.
        return rows.empty() ? Value() : rows.rows[0][0];
    }
    // A new document as SincronizarPedido asks for it: customer 2, company 1,
    // operator 1, payment form 3 (three instalments, 2.5 % surcharge).
    std::vector<Value> new_document(const std::string& kind, Value customer = 2,
                                    Value company = 1) {
        std::vector<Value> args(29);
        args[0] = kind;
        args[1] = customer;
        args[2] = "Cotação realizada pelo QUIRA Mobile";
        args[3] = company;
        args[4] = 100.0;
        args[11] = "3";
        args[15] = "0";
        args[16] = "R";
        args[17] = "1";
        args[22] = "2";
        args[24] = "1";
        return call("PCK_GESTAO_WEB.P_GERA_PEDIDO", args);
    }
    std::vector<Value> product_line(const std::string& kind, Value code, Value product,
                                    Value quantity, Value price) {
        std::vector<Value> args(16);
        args[0] = kind;
        args[1] = code;
        args[2] = product;
        args[3] = quantity;
        args[4] = price;
        args[10] = "M";
        return call("PCK_GESTAO_WEB.P_GERA_ITENS_PEDIDO", args);
    }
    std::vector<Value> service_line(const std::string& kind, Value code, Value service) {
        return call("PCK_GESTAO_WEB.P_GERA_ITENS_SERVICO",
                    {kind, code, service, "2", "50", Value(), Value(), "C"});
    }
};

TEST_F(OrderProcedures, QuotationFromHeaderToClosing) {
    const auto header = new_document("C");
    ASSERT_TRUE(header[14].is_null()) << header[14].to_text();
    const std::int64_t code = header[13].as_integer();
    EXPECT_EQ(scalar("SELECT CD_CLIENTE FROM COTACAO WHERE CD_COTACAO = " + std::to_string(code))
                  .as_integer(),
              2);
    const std::string doc = std::to_string(code);

    EXPECT_TRUE(product_line("C", code, "1001", "2", "10.00")[9].is_null());
    EXPECT_TRUE(product_line("C", code, "1002", "1,5", "20")[9].is_null());
    EXPECT_TRUE(service_line("C", code, 1)[7].is_null());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PECAS_COTACAO WHERE CD_COTACAO = " + doc).as_integer(),
              2);
    EXPECT_EQ(scalar("SELECT MAX(CD_SEQUENCIA) FROM PECAS_COTACAO WHERE CD_COTACAO = " + doc)
                  .as_integer(),
              2);
    EXPECT_DOUBLE_EQ(scalar("SELECT VL_TOTAL FROM PECAS_COTACAO WHERE CD_COTACAO = " + doc +
                            " AND CD_PRODUTO = '1002'")
                         .as_number(),
                     30.0);

    // With the 2.5 % surcharge the unit price of 10 becomes 10.25. VL_ACRESCIMO is the line's 2 ×
    // 0.25 = 0.5.
    call("P_ATUALIZA_GRADE_ACRESCIMO", {code, 0, "COTACAO", 1});
    EXPECT_DOUBLE_EQ(scalar("SELECT VL_UNITARIO_ACRESCIMO FROM PECAS_COTACAO WHERE CD_COTACAO = " +
                            doc + " AND CD_PRODUTO = '1001'")
                         .as_number(),
                     10.25);
    EXPECT_DOUBLE_EQ(scalar("SELECT VL_ACRESCIMO FROM PECAS_COTACAO WHERE CD_COTACAO = " + doc +
                            " AND CD_PRODUTO = '1001'")
                         .as_number(),
                     0.5);

    call("PCK_FISCAL.P_CALCULA_IMPOSTO", {"COTACAO-P", doc, 0, "1"});
    call("PCK_FISCAL.P_CALCULA_IMPOSTO", {"COTACAO-S", doc, 0, "1"});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM IMPOSTO_PEDIDO WHERE CODIGO = " + doc).as_integer(), 3);
    EXPECT_DOUBLE_EQ(
        scalar("SELECT BASE FROM IMPOSTO_PEDIDO WHERE CODIGO = " + doc + " AND IMPOSTO = 'ISS'")
            .as_number(),
        100.0);

    // 100 split into three parts: the first two take 33.33 and the last takes the remainder,
    // 33.34. The second instalment falls on 9 February, 30 days after 10 January.
    call("PCK_FINANCEIRO.P_GERA_VENCIMENTO", {3, 2, "10/01/2027", "", 0.0, doc, 0, "C"});
    auto due = c->query(
        "SELECT PARCELA, DT_VENCIMENTO, VALOR FROM VENCIMENTO_PEDIDO WHERE CODIGO = " + doc +
        " ORDER BY PARCELA");
    ASSERT_EQ(due.size(), 3u);
    EXPECT_DOUBLE_EQ(
        due.rows[0][2].as_number() + due.rows[1][2].as_number() + due.rows[2][2].as_number(),
        100.0);
    EXPECT_DOUBLE_EQ(due.rows[2][2].as_number(), 33.34);
    EXPECT_EQ(due.rows[1][1].as_date_time(), dero::DateTime::date(2027, 2, 9));

    // Deleting the items clears both the product and the service lines of the document, and
    // closing then marks it with 'S'.
    call("PCK_GESTAO_WEB.P_EXCLUI_ITENS_PEDIDO", {"C", doc, 0});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PECAS_COTACAO WHERE CD_COTACAO = " + doc).as_integer(),
              0);
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM SERVICOS_COTACAO WHERE CD_COTACAO = " + doc).as_integer(), 0);

    call("PCK_GESTAO_WEB.P_ENCERRA_PEDIDO", {"C", doc, 0});
    EXPECT_EQ(scalar("SELECT AOENCERRAMENTO FROM COTACAO WHERE CD_COTACAO = " + doc).text_ref(),
              "S");
}

// For each kind, the second header gets the first's number plus one. An empty price text must
// still be accepted on a product line.
TEST_F(OrderProcedures, EveryKindGetsItsHeaderAndNumber) {
    for (const char* kind : {"C", "S", "O", "V"}) {
        const auto first = new_document(kind);
        const auto second = new_document(kind);
        ASSERT_TRUE(first[14].is_null()) << kind << ": " << first[14].to_text();
        EXPECT_EQ(second[13].as_integer(), first[13].as_integer() + 1) << kind;
        EXPECT_LT(first[13].as_integer(), 100000000)
            << kind << ": history lists leave such numbers out";
        EXPECT_TRUE(product_line(kind, first[13], "1001", "1", "")[9].is_null()) << kind;
    }
}

// Each case calls its procedure while the array is being built, in order. The refusals are
// returned as text in the error position rather than thrown.
TEST_F(OrderProcedures, BusinessErrorsGoToTheErrorPosition) {
    const std::int64_t code = new_document("V")[13].as_integer();
    struct Case {
        const char* what;
        std::vector<Value> result;
        std::size_t position;
        std::string error;
    } cases[] = {
        {"unknown customer", new_document("C", 999999), 14, "Cliente 999999 não encontrado"},
        {"unknown kind", new_document("X"), 14, "Tipo de pedido inválido: X"},
        {"operator without company", new_document("C", 2, Value()), 14,
         "Empresa não informada (o operador não tem estoque com empresa)"},
        {"unknown product", product_line("V", code, "99999", "1", "1"), 9,
         "Produto 99999 não encontrado"},
        {"zero quantity", product_line("V", code, "1001", "0", "1"), 9,
         "Quantidade inválida para o produto 1001"},
        {"unknown document", product_line("C", 99999999, "1001", "1", "1"), 9,
         "Documento C 99999999 não encontrado"},
        {"service on a counter sale", service_line("V", code, 1), 7,
         "Venda balcão não aceita serviços"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.result[test.position].to_text(), test.error) << test.what;
    }
    // A refused header returns no number in position 13.
    EXPECT_TRUE(cases[0].result[13].is_null());
    // Neither refused product line left an item on the counter sale.
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM ITENS_VENDA_BALCAO WHERE NR_VENDA = " + std::to_string(code))
            .as_integer(),
        0);
}

TEST_F(OrderProcedures, CancellationReportsRefusalsInItsErrorPosition) {
    const std::int64_t code = new_document("O")[13].as_integer();
    // Position 6 of P_CANCELA_PEDIDO's result holds the refusal text, or NULL when the
    // cancellation succeeds.
    auto cancel = [&](Value document, Value reason) {
        return call("PCK_GESTAO_WEB.P_CANCELA_PEDIDO",
                    {"O", document, "", reason, "Cliente desistiu", "1"})[6];
    };
    EXPECT_EQ(cancel(code, "9").to_text(), "Motivo de cancelamento 9 não encontrado");
    EXPECT_TRUE(cancel(code, "1").is_null());
    EXPECT_EQ(
        scalar("SELECT AO_CANCELADO FROM ORCAMENTO WHERE CD_ORCAMENTO = " + std::to_string(code))
            .text_ref(),
        "S");
    // A second cancellation of the same document is refused, so cancelling only happens once.
    EXPECT_EQ(cancel(code, "1").to_text(), "Documento já cancelado");
    EXPECT_EQ(cancel(99999999, "1").to_text(), "Documento O 99999999 não encontrado");
}

TEST_F(OrderProcedures, SerialNumberExitTiesTheUnitToTheLine) {
    // Takes the lowest active unit, which the exit must then deactivate.
    const auto unit = scalar("SELECT MIN(NREG) FROM NUMERO_DE_SERIE WHERE ATIVO = 'S'");
    std::vector<Value> args(18);
    args[0] = unit;
    args[1] = "S";
    args[2] = "1";
    args[3] = "1";
    args[8] = "1";
    args[14] = "1";
    args[15] = "77";
    args[16] = "2";
    args[17] = "Saída pelo Controle de Serviço Nr: 5";
    call("PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE", args);
    // The unit records args[15] (77) and args[16] (2) as its destination, and one movement row is
    // written.
    auto row =
        c->query("SELECT ATIVO, CHAVE_DEST_CTL, SEQ_DEST_CTL FROM NUMERO_DE_SERIE WHERE NREG = " +
                 unit.to_text());
    EXPECT_EQ(row.rows[0][0].text_ref(), "N");
    EXPECT_EQ(row.rows[0][1].as_integer(), 77);
    EXPECT_EQ(row.rows[0][2].as_integer(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MOVIMENTO_NUMERO_SERIE").as_integer(), 1);

    args[0] = "99999999";
    // An unknown unit throws DatabaseError instead of returning an error text.
    EXPECT_THROW(call("PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE", args), dero::db::DatabaseError);
}

TEST_F(OrderProcedures, AlertGoesToTheOperatorTheParameterNames) {
    call("PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE",
         {"77", "2", "A PROPOSTA número 77 se tornou um PEDIDO e foi enviado via QUIRA Mobile", "C",
          "CD_OPERADOR_MOBILE_AVISO", "2"});
    // The destination operator 1 appears in none of the arguments. It comes from the parameter
    // named in the fifth argument, while the origin is the second argument, 2.
    auto row = c->query(
        "SELECT CD_OPERADOR_ORIGEM, CD_OPERADOR_DESTINO, MENSAGEM FROM MENSAGEM_AVISO_MOBILE");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row.rows[0][0].as_integer(), 2);
    EXPECT_EQ(row.rows[0][1].as_integer(), 1);
    // Null arguments make the procedure fail with DatabaseError.
    EXPECT_THROW(
        call("PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE", {Value(), "1", "", Value(), "", Value()}),
        dero::db::DatabaseError);
}

TEST_F(OrderProcedures, PlannedEndCountsOnlyWorkingHours) {
    // Friday 11 December 2026, 16:00, four hours of work from 8 to 18: two on
    // Friday, two on Monday.
    auto end = call("PCK_UTILITARIOS.P_ENCONTRA_DATA_FIM",
                    {3, dero::DateTime{2026, 12, 11, 16, 0, 0, 0}, 14400, Value()})[3];
    // 14400 seconds is four hours: 16:00 to 18:00 on Friday, then 08:00 to 10:00 on Monday the
    // 14th.
    EXPECT_EQ(end.as_date_time(), (dero::DateTime{2026, 12, 14, 10, 0, 0, 0}));
    // 2.5 hours turned into clock text and back gives 2.5 × 3600 = 9000 seconds.
    EXPECT_EQ(scalar("SELECT "
                     "PCK_UTILITARIOS.F_TRANSFORMA_HORA_SEGUNDO(PCK_UTILITARIOS.F_TRANSFORMA_"
                     "NUMBER_HORA(2.5)) "
                     "FROM DUAL")
                  .as_integer(),
              9000);
}

TEST_F(OrderProcedures, InsertHooksCreateDeliveryAndInventoryKey) {
    // Inserting a pickup request must create one LOGISTICA row tied to it, with TIPO_VENDA 'V' and
    // STATUS 'P'.
    c->execute(
        "INSERT INTO RETIRADA_PEDIDO (NREG, CD_CLIENTE, CHAVE, SEQUENCIA, TIPO, CD_TRANSPORTADORA) "
        "VALUES (SEQ_RETIRADA_PEDIDO.NEXTVAL, 2, 1, 0, 'V', 1)");
    const auto request = scalar("SELECT MAX(NREG) FROM RETIRADA_PEDIDO");
    auto delivery =
        c->query("SELECT TIPO_VENDA, NR_VENDA, STATUS FROM LOGISTICA WHERE CD_RETIRADA = " +
                 request.to_text());
    ASSERT_EQ(delivery.size(), 1u);
    EXPECT_EQ(delivery.rows[0][0].text_ref(), "V");
    EXPECT_EQ(delivery.rows[0][2].text_ref(), "P");

    c->execute(
        "INSERT INTO ITENS_INVENTARIO_ESTOQUE (NR_INVENTARIO, CD_PRODUTO, QTD_CONTADA, "
        "QTD_CONFERIDA) "
        "VALUES (3, '1001', 1, 1)");
    // The insert gives no NREG, so the insert hook must fill it in.
    EXPECT_FALSE(
        scalar("SELECT NREG FROM ITENS_INVENTARIO_ESTOQUE WHERE NR_INVENTARIO = 3").is_null());
}

}  // namespace
