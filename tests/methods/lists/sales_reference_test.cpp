/*
 * Tests the payment, service and cancellation-reason lists against a seeded database. The fixture
 * empties the payment tables, then inserts two companies, two operators, customers, payment types
 * scoped by company, and payment forms with and without expiry. Each test calls a list function in
 * its three modes. "T" returns a single record whose FQtd_Registro holds the total, "I" with first
 * and last returns a 1-based inclusive window, and an empty mode returns every row. When nothing
 * matches, the function gives an empty optional. The tests also compare the lines each list
 * function writes to the log.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "methods/lists/list_fixture.hpp"
#include "methods/lists/master_data_lists.hpp"

namespace dero::methods::lists::test {
namespace {

// Payment forms and types of their own: companies 901 and 902, operator 980
// (default company 901) with customer 900001, operator 981 without a
// default company.
class SalesReference : public ListDatabase {
  protected:
    SalesReference() {
        // Link tables are emptied before the type and form tables they point at, so the lists see
        // only the rows this fixture inserts.
        for (const char* table :
             {"FORMAS_DE_PAGAMENTO_TIPO", "TIPO_PAGTO_CLIENTE", "CLIENTE_FORMA_PAGTO_RECUSADO",
              "TIPO_DE_PAGAMENTO", "FORMAS_DE_PAGAMENTO"})
            run(std::string("DELETE FROM ") + table);
        // For operator 980, types 1 (no company) and 2 (default company 901) qualify and type 3
        // (902 only) does not. Form 2 has already expired. Customer 900002 is nobody's customer,
        // and 900001's row for form 2 is on an expired form. That leaves four rows: two general
        // ones and two customer-specific ones.
        for (
            const char* sql : {
                "INSERT INTO EMPRESA (ID, NOME_EMPRESA) VALUES (901, 'Um')",
                "INSERT INTO EMPRESA (ID, NOME_EMPRESA) VALUES (902, 'Dois')",
                "INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE) VALUES (980, 'V', 'S')",
                "INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE) VALUES (981, 'W', 'S')",
                "INSERT INTO OPERADOR_EMPRESA (CD_OPERADOR, ID, PADRAO) VALUES (980, 902, 'N')",
                "INSERT INTO OPERADOR_EMPRESA (CD_OPERADOR, ID, PADRAO) VALUES (980, 901, 'S')",
                "INSERT INTO OPERADOR_EMPRESA (CD_OPERADOR, ID, PADRAO) VALUES (981, 901, 'N')",
                "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, TP_CLIENTE) VALUES (900001, 'C', 1)",
                "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, TP_CLIENTE) VALUES (900002, 'D', 1)",
                "INSERT INTO CLIENTE_CATEGORIA_OPERADOR (CD_CLIENTE, CD_CATEGORIA, CD_OPERADOR, "
                "AO_MOBILE) VALUES (900001, 1, 980, 'S')",
                // Types: for every company, for 901, for 902.
                "INSERT INTO TIPO_DE_PAGAMENTO VALUES (1, 'Dinheiro', NULL)",
                "INSERT INTO TIPO_DE_PAGAMENTO VALUES (2, 'Cartão', 901)",
                "INSERT INTO TIPO_DE_PAGAMENTO VALUES (3, 'Boleto', 902)",
                // Forms: without expiry, expired yesterday, expiring tomorrow.
                "INSERT INTO FORMAS_DE_PAGAMENTO (CD_FORMA_PAGTO, DESCRICAO) VALUES (1, 'A vista')",
                "INSERT INTO FORMAS_DE_PAGAMENTO (CD_FORMA_PAGTO, DESCRICAO, DT_VENCIMENTO) "
                "VALUES (2, 'Antiga', TRUNC(SYSDATE) - 1)",
                "INSERT INTO FORMAS_DE_PAGAMENTO (CD_FORMA_PAGTO, DESCRICAO, DT_VENCIMENTO) "
                "VALUES (3, 'Trinta dias', TRUNC(SYSDATE) + 1)",
                "INSERT INTO FORMAS_DE_PAGAMENTO_TIPO VALUES (1, 1)",
                "INSERT INTO FORMAS_DE_PAGAMENTO_TIPO VALUES (1, 3)",
                "INSERT INTO FORMAS_DE_PAGAMENTO_TIPO VALUES (2, 1)",
                "INSERT INTO FORMAS_DE_PAGAMENTO_TIPO VALUES (3, 2)",
                // Per-customer forms: the operator's customer, the walk-in
                // customer and a customer of nobody.
                "INSERT INTO CLIENTE_FORMA_PAGTO_RECUSADO VALUES (900001, 3, 'S')",
                "INSERT INTO TIPO_PAGTO_CLIENTE VALUES (900001, 3, 2)",
                "INSERT INTO CLIENTE_FORMA_PAGTO_RECUSADO VALUES (1, 1, 'N')",
                "INSERT INTO CLIENTE_FORMA_PAGTO_RECUSADO VALUES (900002, 1, 'S')",
                "INSERT INTO CLIENTE_FORMA_PAGTO_RECUSADO VALUES (900001, 2, 'S')",
            })
            run(sql);
    }
};

// Flattens each record to "customer|form code description|operation flag|type code description".
// An empty optional yields an empty vector, so absent results compare as an empty list.
std::vector<std::string> payments(const std::optional<transfer::TListaPagamento>& list) {
    std::vector<std::string> out;
    if (list)
        for (const auto& p : list->FListaPagamento)
            out.push_back(p.FCd_Cliente + "|" + p.FCd_Forma_Pagto + " " + p.FDs_Forma_Pagto + "|" +
                          p.FAo_Operacao_Forma_Pagto + "|" + p.FCd_Tipo_Pagto + " " +
                          p.FDs_Tipo_Pagto);
    return out;
}

TEST_F(SalesReference, PaymentFormsByCompanyAndExpiry) {
    // Ordered by form, then type description; the walk-in customer's form
    // has no type, general forms have no customer.
    const std::vector<std::string> expected = {
        "|1 A vista||1 Dinheiro",
        "1|1 A vista|N| ",
        "900001|3 Trinta dias|S|2 Cartão",
        "|3 Trinta dias||2 Cartão",
    };
    // Mode "" with a 0/0 window returns every row for operator 980.
    const auto all = payments(GetListaPagamento(module(), "", "980", "", 0, 0));
    ASSERT_EQ(all.size(), expected.size());
    // A null type description sorts last, as in Oracle.
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 2),
              (std::vector<std::string>{expected[0], expected[1]}));
    // Rows that tie on both descriptions may come in either order.
    auto tied = std::vector<std::string>(all.begin() + 2, all.end());
    // Plain string order puts "900001|..." before "|3..." because '9' sorts below '|', so after
    // sorting the tied pair matches expected[2] then expected[3].
    std::sort(tied.begin(), tied.end());
    EXPECT_EQ(tied, (std::vector<std::string>{expected[2], expected[3]}));

    // The count mode returns a single record whose FQtd_Registro equals the number of rows the
    // full list gave.
    const auto count = GetListaPagamento(module(), "", "980", "T", 0, 0);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->FListaPagamento.at(0).FQtd_Registro, "4");
    // Window 1..2 is inclusive and 1-based, so it must equal the first two rows of the full list.
    EXPECT_EQ(payments(GetListaPagamento(module(), "", "980", "I", 1, 2)),
              std::vector<std::string>(all.begin(), all.begin() + 2));

    // Without a default company no payment type matches.
    EXPECT_FALSE(GetListaPagamento(module(), "", "981", "", 0, 0));
    // An operator with no rows yields no result even in window mode.
    EXPECT_FALSE(GetListaPagamento(module(), "", "999", "I", 1, 10));
}

TEST_F(SalesReference, PaymentLogLines) {
    // With the per-customer rows gone, only the two general rows remain (form 1 with Dinheiro,
    // form 3 with Cartão), hence "Total: 2".
    run("DELETE FROM CLIENTE_FORMA_PAGTO_RECUSADO");
    // The count call logs the total and its closing lines. The window 1..1 logs one "Obtendo" line
    // for its single row, with an empty customer (hence two spaces), then the same closing lines.
    GetListaPagamento(module(), "", "980", "T", 0, 0);
    GetListaPagamento(module(), "", "980", "I", 1, 1);
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{
                  "Preparando para receber pagamento. Total: 2",
                  "Pagamentos - Processo Finalizado.", "----------------------------",
                  "Obtendo Pagamento - Cliente:  - Forma: A vista - Tipo: Dinheiro",
                  "Pagamentos - Processo Finalizado.", "----------------------------"}));
}

// Operator 980 is linked to indices 901 and 902, while index 903 belongs only to operator 981 and
// must not appear. Only insurer 1's values show, so 902 reads 40 rather than insurer 2's 99.
TEST_F(SalesReference, ServicesOfTheOperatorsIndicesForThePrivateInsurer) {
    for (const char* sql : {
             "INSERT INTO INDICE VALUES (901, 'Bravo')",
             "INSERT INTO INDICE VALUES (902, 'Alfa')",
             "INSERT INTO INDICE VALUES (903, 'Charlie')",
             "INSERT INTO SERVICO (CD_SERVICO, DS_SERVICO, CD_INDICE) VALUES (9011, 'Troca', 901)",
             "INSERT INTO SERVICO (CD_SERVICO, DS_SERVICO, CD_INDICE) VALUES (9012, 'Ajuste', 901)",
             "INSERT INTO SERVICO (CD_SERVICO, DS_SERVICO, CD_INDICE) VALUES (9021, 'Limpeza', "
             "902)",
             "INSERT INTO SERVICO (CD_SERVICO, DS_SERVICO, CD_INDICE) VALUES (9031, 'Outro', 903)",
             "INSERT INTO SEGURADORA_INDICE VALUES (1, 901, 12.5)",
             "INSERT INTO SEGURADORA_INDICE VALUES (1, 902, 40)",
             "INSERT INTO SEGURADORA_INDICE VALUES (1, 903, 7)",
             "INSERT INTO SEGURADORA_INDICE VALUES (2, 902, 99)",
             "INSERT INTO INDICE_MOBILE VALUES (980, 901)",
             "INSERT INTO INDICE_MOBILE VALUES (980, 902)",
             "INSERT INTO INDICE_MOBILE VALUES (981, 903)",
         })
        run(sql);

    const auto list = GetListaServico(module(), "", "980", "", 0, 0);
    ASSERT_TRUE(list);
    std::vector<std::string> got;
    for (const auto& s : list->FListaServico)
        got.push_back(s.FCd_Indice + " " + s.FDs_Indice + " " + s.FCd_Servico + " " +
                      s.FDs_Servico + " " + s.FValor);
    // Rows are ordered by index description (Alfa before Bravo), then by service description
    // (Ajuste before Troca). The value 12.5 comes back written with a decimal comma.
    EXPECT_EQ(got,
              (std::vector<std::string>{"902 Alfa 9021 Limpeza 40", "901 Bravo 9012 Ajuste 12,5",
                                        "901 Bravo 9011 Troca 12,5"}));

    // Clears the log so that only the lines of the count and window calls below are compared.
    clear_log();
    const auto count = GetListaServico(module(), "", "980", "T", 0, 0);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->FListaServico.at(0).FQtd_Registro, "3");
    // Window 2..2 picks the second row of the ordered list, which is Bravo's Ajuste.
    const auto window = GetListaServico(module(), "", "980", "I", 2, 2);
    ASSERT_TRUE(window);
    ASSERT_EQ(window->FListaServico.size(), 1u);
    EXPECT_EQ(window->FListaServico[0].FDs_Servico, "Ajuste");
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{
                  "Preparando para receber serviços. Total: 3", "Produto - Processo Finalizado.",
                  "------------------------------", "Obtendo serviço: Ajuste",
                  "Produto - Processo Finalizado.", "------------------------------"}));

    // An operator with no linked index gives no service list.
    EXPECT_FALSE(GetListaServico(module(), "", "999", "", 0, 0));
}

TEST_F(SalesReference, CancellationReasonsIgnoreTheOperator) {
    // The expected reasons are read straight from the table, sorted by description, so the test
    // does not depend on its seeded contents.
    const auto expected =
        column("SELECT DS_MOTIVO FROM MOTIVO_CANCELAMENTO_VENDA ORDER BY DS_MOTIVO");
    ASSERT_FALSE(expected.empty());
    // A numeric, an empty and a non-numeric operator must all give the same count and the same
    // list.
    for (const char* operador : {"1", "", "abc"}) {
        SCOPED_TRACE(operador);
        const auto count = GetListaStatusCancela(module(), "12/12/2026", operador, "T", 0, 0);
        ASSERT_TRUE(count);
        EXPECT_EQ(count->FListaStatusCancela.at(0).FQtd_Registro, std::to_string(expected.size()));
        const auto all = GetListaStatusCancela(module(), "", operador, "", 0, 0);
        ASSERT_TRUE(all);
        std::vector<std::string> got;
        for (const auto& s : all->FListaStatusCancela)
            got.push_back(s.FDs_Motivo);
        EXPECT_EQ(got, expected);
    }
    clear_log();
    // Only the count and window calls pass a date, and that date appears in the opening log line
    // before the first reason.
    GetListaStatusCancela(module(), "12/12/2026", "", "I", 1, 1);
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{"Inicializando status cancela - Data: 12/12/2026",
                                        "Obtendo status de cancelamento: " + expected[0],
                                        "Status de cancelamento - Processo Finalizado.",
                                        "----------------------------"}));
}

}  // namespace
}  // namespace dero::methods::lists::test
