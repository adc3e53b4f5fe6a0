/*
 * Tests SincronizarPedido, which takes parsed JSON holding handheld documents, writes them through
 * the package procedures in one transaction, returns success and reports a document number through
 * its codigo argument. The fixture turns Document values into JSON with order_json. Each check
 * reads back the recorded procedure calls (call_names, calls_of), the rows left in the demo tables
 * and the log lines. Cases cover quotations, counter sales, budget updates, status changes with a
 * notice and closing, and refused lines versus refused documents. They also cover parse, range and
 * database failures that undo every document, upload caps checked before any write, and sessions
 * uploading at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <thread>

#include "db/error.hpp"
#include "errors/error_kind.hpp"
#include "methods/orders/order_fixture.hpp"
#include "methods/orders/sincronizar_pedido.hpp"

namespace dero::methods::orders::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Every run's log ends with this separator, on success and on failure alike, so tests match it as
// the final line.
const std::string kDashes = "----------------------------";

// Adds helpers that upload documents and capture the outcome, plus a standard quotation that many
// cases reuse or adjust.
class SincronizarPedidoTest : public OrderDatabase {
  protected:
    // Holds the boolean result together with codigo as it stands after the call, because the
    // document number only comes back through that reference argument.
    struct Outcome {
        bool result;
        std::int64_t codigo;
    };

    // The default of -1 lets a test see whether the call wrote codigo at all; refusals that happen
    // before any document is created leave it as passed.
    Outcome upload(const std::vector<Document>& documents, std::int64_t codigo = -1) {
        return upload_json(order_json(documents), codigo);
    }

    // boost::json::parse throws on text that is not JSON, so only well-formed JSON reaches
    // SincronizarPedido; tests with the wrong shape still get there.
    Outcome upload_json(const std::string& text, std::int64_t codigo = -1) {
        const auto json = boost::json::parse(text);
        const bool result = SincronizarPedido(module(), json, codigo);
        return {result, codigo};
    }

    // Counts rows for customer 900001, the customer the default Document puts in the header,
    // across all four header tables, so rollback tests can show that no document of any kind was
    // kept.
    std::int64_t documents_of_customer() {
        std::int64_t n = 0;
        for (const char* table : {"COTACAO", "ORCAMENTO", "VENDAS_BALCAO", "COTACAO_NEW"})
            n += count(std::string(table) + " WHERE CD_CLIENTE = 900001");
        return n;
    }

    // Two products at 2 × 10 and 1 × 5.5, and one service at 1 × 50, giving 75.5 in all, the value
    // the totals checks expect.
    static Document quotation() {
        Document d;
        d.itens = {item("T-1", "2", "10"), item("T-2", "1", "5.5")};
        d.servicos = {service_line("9001", "1", "50")};
        return d;
    }
};

TEST_F(SincronizarPedidoTest, NewQuotationRunsTheWholeChainAndCommits) {
    Document d = quotation();
    d.obs = "entregar cedo";
    d.total = "75.50";
    d.dinamico1 = "D1";
    d.nr_documento_financeiro = "NF-7";
    const auto out = upload({d});

    ASSERT_TRUE(out.result);
    // A quotation makes one P_GERA_ITENS_PEDIDO per product and one P_GERA_ITENS_SERVICO per
    // service, then runs taxes twice: products first, then services.
    EXPECT_THAT(call_names(),
                ElementsAre("P_GERA_PEDIDO", "P_GERA_ITENS_PEDIDO", "P_GERA_ITENS_PEDIDO",
                            "P_GERA_ITENS_SERVICO", "P_ATUALIZA_GRADE_ACRESCIMO",
                            "P_CALCULA_IMPOSTO", "P_CALCULA_IMPOSTO", "P_GERA_VENCIMENTO"));
    const auto number = out.codigo;
    ASSERT_GT(number, 0);
    const std::string code = std::to_string(number);

    // The header call's bind values are read by position. Positions 3, 17 and 24 carry the
    // operator's company; 13 and 23 stay null. Position 16 is 'R' here, against 'M' when status is
    // 'E', as checked later.
    const auto header = calls_of("P_GERA_PEDIDO").at(0).values;
    EXPECT_EQ(header.at(0), db::Value("C"));
    EXPECT_EQ(header.at(1), db::Value("900001"));
    // The observation text is appended after a fixed prefix and a dash.
    EXPECT_EQ(header.at(2), db::Value("Cotação realizada pelo QUIRA Mobile - entregar cedo"));
    EXPECT_EQ(header.at(3), db::Value("901"));  // the operator's company
    // The total arrives as the text "75.50" and is bound as a number, unlike item prices.
    EXPECT_EQ(header.at(4), db::Value(75.5));
    EXPECT_EQ(header.at(15), db::Value("0"));
    EXPECT_EQ(header.at(16), db::Value("R"));
    EXPECT_EQ(header.at(17), db::Value("901"));
    EXPECT_EQ(header.at(20), db::Value("D1"));
    EXPECT_EQ(header.at(24), db::Value("901"));
    EXPECT_EQ(header.at(28), db::Value("NF-7"));
    EXPECT_TRUE(header.at(13).is_null());
    EXPECT_TRUE(header.at(23).is_null());

    // Each line call carries the newly generated document number as text at position 1.
    const auto second = calls_of("P_GERA_ITENS_PEDIDO").at(1).values;
    EXPECT_EQ(second.at(1), db::Value(code));
    EXPECT_EQ(second.at(2), db::Value("T-2"));
    EXPECT_EQ(second.at(4), db::Value("5.5"));  // prices travel as the text received
    EXPECT_EQ(second.at(10), db::Value("M"));
    const auto taxes = calls_of("P_CALCULA_IMPOSTO");
    // The tax kind names tell product runs (suffix -P) from service runs (suffix -S).
    EXPECT_EQ(taxes.at(0).values.at(0), db::Value("COTACAO-P"));
    EXPECT_EQ(taxes.at(1).values.at(0), db::Value("COTACAO-S"));
    EXPECT_EQ(taxes.at(1).values.at(3), db::Value("901"));
    EXPECT_EQ(calls_of("P_ATUALIZA_GRADE_ACRESCIMO").at(0).values.at(2), db::Value("COTACAO"));
    const auto due = calls_of("P_GERA_VENCIMENTO").at(0).values;
    // Position 7 repeats the document's type letter; the counter sale test sees 'V' there.
    EXPECT_EQ(due.at(0), db::Value(2));
    EXPECT_EQ(due.at(7), db::Value("C"));

    // Committed, with the totals recomputed from the lines: 20 + 5.50 + 50.
    const db::Binds cod{{"C", db::Value(number)}};
    EXPECT_DOUBLE_EQ(
        scalar("SELECT VL_TOTAL_LIQUIDO FROM COTACAO WHERE CD_COTACAO = :C", cod).as_number(),
        75.5);
    EXPECT_EQ(count("PECAS_COTACAO WHERE CD_COTACAO = :C", cod), 2);
    EXPECT_EQ(count("SERVICOS_COTACAO WHERE CD_COTACAO = :C", cod), 1);
    EXPECT_EQ(count("VENCIMENTO_PEDIDO WHERE TIPO_PEDIDO = 'C' AND CODIGO = :C", cod), 1);
    EXPECT_THAT(log_lines(), ElementsAre("Criando variáveis para receber pedido do mobile...",
                                         "Gerando Cotação: " + code,
                                         "Cotação: " + code + " gerada com sucesso !",
                                         "Processo Finalizado.", kDashes));
}

// A counter sale ('V') with one product and no services makes a single tax run, named 'VENDAS
// BALCAO'. The grade update names the table 'VENDA_BALCAO', and the total is recomputed as 3 × 10
// = 30.
TEST_F(SincronizarPedidoTest, CounterSaleHasOneTaxRunAndItsOwnHeader) {
    Document d;
    d.tipo = "V";
    d.itens = {item("T-1", "3", "10")};
    const auto out = upload({d});

    ASSERT_TRUE(out.result);
    EXPECT_THAT(call_names(),
                ElementsAre("P_GERA_PEDIDO", "P_GERA_ITENS_PEDIDO", "P_ATUALIZA_GRADE_ACRESCIMO",
                            "P_CALCULA_IMPOSTO", "P_GERA_VENCIMENTO"));
    EXPECT_EQ(calls_of("P_CALCULA_IMPOSTO").at(0).values.at(0), db::Value("VENDAS BALCAO"));
    EXPECT_EQ(calls_of("P_ATUALIZA_GRADE_ACRESCIMO").at(0).values.at(2), db::Value("VENDA_BALCAO"));
    EXPECT_EQ(calls_of("P_GERA_VENCIMENTO").at(0).values.at(7), db::Value("V"));
    EXPECT_DOUBLE_EQ(scalar("SELECT VL_TOTAL_LIQUIDO FROM VENDAS_BALCAO WHERE NR_VENDA = :N",
                            {{"N", db::Value(out.codigo)}})
                         .as_number(),
                     30.0);
    EXPECT_EQ(log_lines().at(1), "Gerando Venda Balcão: " + std::to_string(out.codigo));
}

// Totals are read with a dot as the decimal separator. An empty total binds 0 and "7" binds 7.0,
// while "1.234,50" or "12a" fail the whole upload before the header procedure runs.
TEST_F(SincronizarPedidoTest, TotalSentByTheHandheldIsReadWithItsDecimalPoint) {
    struct Case {
        const char* total;
        std::optional<db::Value> position4;  // nullopt: the upload fails
    };
    const Case cases[] = {
        {"1234.50", db::Value(1234.5)}, {"", db::Value(0)},    {"7", db::Value(7.0)},
        {"1.234,50", std::nullopt},     {"12a", std::nullopt},
    };
    for (const auto& c : cases) {
        // Calls and rows build up across iterations, so each case takes its own baseline; the new
        // header call is the one at index before.
        const auto before = calls_of("P_GERA_PEDIDO").size();
        const auto documents = documents_of_customer();
        Document d = quotation();
        d.total = c.total;
        const auto out = upload({d}, -1);
        if (c.position4) {
            EXPECT_TRUE(out.result) << c.total;
            EXPECT_EQ(calls_of("P_GERA_PEDIDO").at(before).values.at(4), *c.position4) << c.total;
        } else {
            EXPECT_FALSE(out.result) << c.total;
            EXPECT_EQ(calls_of("P_GERA_PEDIDO").size(), before) << c.total;
            // No document was created, so codigo keeps the -1 passed in.
            EXPECT_EQ(out.codigo, -1);
            EXPECT_EQ(documents_of_customer(), documents) << c.total;
            EXPECT_THAT(log_lines().back(), kDashes);
            // The line just before the dashes quotes the offending total between single quotes.
            EXPECT_THAT(log_lines().at(log_lines().size() - 2),
                        HasSubstr(std::string("Erro: '") + c.total + "'"));
        }
    }
}

// A budget whose codigo_gestao names an existing one is updated rather than created. The old lines
// are deleted with P_EXCLUI_ITENS_PEDIDO and no P_GERA_PEDIDO runs. forma and tipo_pagto set the
// payment fields, and the total becomes 4 × 5 = 20.
TEST_F(SincronizarPedidoTest, UpdateOfABudgetReplacesItsLines) {
    Document d = quotation();
    d.tipo = "O";
    const auto created = upload({d});
    ASSERT_TRUE(created.result);
    const std::string code = std::to_string(created.codigo);

    Document update;
    update.tipo = "O";
    update.codigo_gestao = code;
    update.forma = "1";
    update.tipo_pagto = "1";
    update.itens = {item("T-2", "4", "5")};
    const auto before = calls().size();
    // codigo goes in as 5 and must come back as the existing budget's number, not a fresh one.
    const auto out = upload({update}, 5);

    ASSERT_TRUE(out.result);
    EXPECT_EQ(out.codigo, created.codigo);
    std::vector<std::string> names;
    for (auto i = before; i < calls().size(); ++i)
        names.push_back(calls()[i].name);
    EXPECT_THAT(names, ElementsAre("P_EXCLUI_ITENS_PEDIDO", "P_GERA_ITENS_PEDIDO",
                                   "P_ATUALIZA_GRADE_ACRESCIMO", "P_CALCULA_IMPOSTO",
                                   "P_CALCULA_IMPOSTO", "P_GERA_VENCIMENTO"));
    const auto removal = calls_of("P_EXCLUI_ITENS_PEDIDO").at(0).values;
    EXPECT_EQ(removal.at(0), db::Value("O"));
    EXPECT_EQ(removal.at(1), db::Value(code));
    EXPECT_EQ(removal.at(2), db::Value(0));

    const db::Binds cod{{"C", db::Value(created.codigo)}};
    EXPECT_EQ(count("PECAS_ORCAMENTO WHERE CD_ORCAMENTO = :C", cod), 1);
    // The original service line is gone because the update sent none.
    EXPECT_EQ(count("SERVICOS_ORCAMENTO WHERE CD_ORCAMENTO = :C", cod), 0);
    EXPECT_EQ(scalar("SELECT CD_FORMA_PAGTO FROM ORCAMENTO WHERE CD_ORCAMENTO = :C", cod),
              db::Value(1));
    EXPECT_DOUBLE_EQ(
        scalar("SELECT VL_TOTAL_LIQUIDO FROM ORCAMENTO WHERE CD_ORCAMENTO = :C", cod).as_number(),
        20.0);
    const auto lines = log_lines();
    EXPECT_THAT(std::vector<std::string>(lines.end() - 5, lines.end()),
                ElementsAre("Atualizando Orçamento: " + code,
                            "Atualizando forma e tipo de pagamento do orçamento: " + code,
                            "Orçamento: " + code + " gerada com sucesso !", "Processo Finalizado.",
                            kDashes));
}

// Status 'E' on an existing quotation sends the mobile notice before any line work and sets
// CD_STATUS to 2. encerrar 'S' adds P_ENCERRA_PEDIDO as the last call, after the due dates.
TEST_F(SincronizarPedidoTest, QuotationTurnedIntoAnOrderGetsItsStatusNoticeAndClosing) {
    const auto created = upload({quotation()});
    ASSERT_TRUE(created.result);
    const std::string code = std::to_string(created.codigo);

    Document order = quotation();
    order.codigo_gestao = code;
    order.status = "E";
    order.encerrar = "S";
    const auto before = calls().size();
    ASSERT_TRUE(upload({order}).result);

    const auto all = calls();
    EXPECT_EQ(all.at(before).name, "P_ENVIA_MENSAGEM_AVISO_MOBILE");
    EXPECT_EQ(all.at(before).values.at(2),
              db::Value("A PROPOSTA número " + code +
                        " se tornou um PEDIDO e foi enviado via QUIRA Mobile"));
    EXPECT_EQ(all.at(before).values.at(4), db::Value("CD_OPERADOR_MOBILE_AVISO"));
    EXPECT_EQ(all.at(all.size() - 2).name, "P_GERA_VENCIMENTO");
    EXPECT_EQ(all.back().name, "P_ENCERRA_PEDIDO");

    const db::Binds cod{{"C", db::Value(created.codigo)}};
    EXPECT_EQ(scalar("SELECT CD_STATUS FROM COTACAO WHERE CD_COTACAO = :C", cod), db::Value(2));
    EXPECT_EQ(scalar("SELECT AOENCERRAMENTO FROM COTACAO WHERE CD_COTACAO = :C", cod),
              db::Value("S"));
    EXPECT_EQ(count("MENSAGEM_AVISO_MOBILE WHERE CHAVE = :K", {{"K", db::Value(code)}}), 1);
    EXPECT_THAT(log_lines(), ::testing::Contains("Atualizando status da cotação: " + code));

    // A new document made effective on the handheld is created as such.
    Document effective = quotation();
    effective.status = "E";
    ASSERT_TRUE(upload({effective}).result);
    EXPECT_EQ(calls_of("P_GERA_PEDIDO").back().values.at(16), db::Value("M"));
    // Closing asks for both flags.
    EXPECT_EQ(calls_of("P_ENCERRA_PEDIDO").size(), 1u);
}

// A line's contract value "0" is bound as null, and any other value as the text sent. The item's
// fifth argument lands at position 15 and the service's at position 7.
TEST_F(SincronizarPedidoTest, ContractZeroIsPassedAsNull) {
    Document d;
    d.itens = {item("T-1", "1", "10", "55", "C"), item("T-2", "1", "10", "0", "P")};
    d.servicos = {service_line("9001", "1", "50", "0", "C")};
    ASSERT_TRUE(upload({d}).result);

    const auto lines = calls_of("P_GERA_ITENS_PEDIDO");
    EXPECT_EQ(lines.at(0).values.at(11), db::Value("55"));
    EXPECT_TRUE(lines.at(1).values.at(11).is_null());
    EXPECT_EQ(lines.at(1).values.at(15), db::Value("P"));
    const auto service = calls_of("P_GERA_ITENS_SERVICO").at(0).values;
    EXPECT_TRUE(service.at(5).is_null());
    EXPECT_EQ(service.at(7), db::Value("C"));
}

// When the package refuses a single line, it is logged with its code and the package's message,
// and the document still commits with the remaining lines.
TEST_F(SincronizarPedidoTest, LineRefusedByThePackageIsLoggedAndTheRestCommitted) {
    Document d;
    d.itens = {item("T-OFF"), item("T-1")};
    d.servicos = {service_line("777")};
    const auto out = upload({d});

    ASSERT_TRUE(out.result);
    EXPECT_EQ(count("PECAS_COTACAO WHERE CD_COTACAO = :C", {{"C", db::Value(out.codigo)}}), 1);
    EXPECT_THAT(log_lines(), ::testing::IsSupersetOf(
                                 {"Erro ao inserir produto : T-OFF - Produto T-OFF inativo",
                                  "Erro ao inserir serviço : 777 - Serviço 777 não encontrado"}));
}

// A refusal of a whole document (an unknown customer) undoes the earlier good document as well.
// Processing stops right after the refused header, and the call returns false.
TEST_F(SincronizarPedidoTest, DocumentRefusedByThePackageUndoesTheWholeCall) {
    Document good = quotation();
    Document refused = quotation();
    refused.cliente = "123456789";
    const auto out = upload({good, refused}, 42);

    // Nothing is kept, and a refused document is reported as a failure.
    EXPECT_FALSE(out.result);
    EXPECT_EQ(documents_of_customer(), 0);
    EXPECT_THAT(call_names(), ::testing::Contains("P_GERA_PEDIDO").Times(2));
    EXPECT_EQ(call_names().back(), "P_GERA_PEDIDO");  // nothing after the refusal
    const auto lines = log_lines();
    EXPECT_THAT(std::vector<std::string>(lines.end() - 3, lines.end()),
                ElementsAre("Erro ao gerar Cotação: Cliente 123456789 não encontrado",
                            "Processo Finalizado.", kDashes));
}

// 2147483648 is one past the largest 32-bit signed integer, so the generated number cannot be
// converted. The call fails with codigo still 9 and no rows kept.
TEST_F(SincronizarPedidoTest, DocumentNumberOutsideTheIntegerRangeFailsTheCall) {
    set_next_value("SEQ_COTACAO", 2147483648);
    const auto out = upload({quotation()}, 9);

    EXPECT_FALSE(out.result);
    EXPECT_EQ(out.codigo, 9);
    EXPECT_EQ(documents_of_customer(), 0);
    const auto lines = log_lines();
    EXPECT_EQ(lines.at(lines.size() - 2), "Erro: '2147483648' is not a valid integer value");
}

// Totals are parsed per document as its turn comes. The first header has already run and set
// codigo when the second document fails, yet the rollback still removes the first document.
TEST_F(SincronizarPedidoTest, UnreadableTotalOfALaterDocumentFailsWhenItsTurnComes) {
    Document bad = quotation();
    bad.total = "12a";
    const auto out = upload({quotation(), bad}, -1);

    EXPECT_FALSE(out.result);
    EXPECT_EQ(documents_of_customer(), 0);
    EXPECT_EQ(calls_of("P_GERA_PEDIDO").size(), 1u);
    EXPECT_GT(out.codigo, 0);  // the first document's number, as before
    const auto lines = log_lines();
    EXPECT_THAT(lines, Contains(HasSubstr("Gerando Cotação: ")));
    EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()),
                ElementsAre("Erro: '12a' is not a valid floating point value", kDashes));
}

// The hook throws on the third tax call. Each quotation makes two tax calls, so this is the second
// document's product run. Everything rolls back, and a later upload on the same module succeeds.
TEST_F(SincronizarPedidoTest, DatabaseErrorInTheMiddleLeavesNoRow) {
    int calls_seen = 0;
    before("P_CALCULA_IMPOSTO", [&](std::vector<db::Value>&) {
        if (++calls_seen == 3)  // the second document's product taxes
            throw db::DatabaseError("ORA-00060: deadlock detected while waiting for resource", 60);
    });
    const auto out = upload({quotation(), quotation()}, -1);

    EXPECT_FALSE(out.result);
    EXPECT_EQ(documents_of_customer(), 0);
    EXPECT_EQ(count("PECAS_COTACAO P WHERE P.CD_PRODUTO = 'T-1'"), 0);
    EXPECT_GT(out.codigo, 0);  // the first document's number, as documented
    const auto lines = log_lines();
    EXPECT_THAT(
        std::vector<std::string>(lines.end() - 2, lines.end()),
        ElementsAre("Erro: ORA-00060: deadlock detected while waiting for resource", kDashes));
    // The session goes on working.
    EXPECT_TRUE(upload({quotation()}).result);
}

// JSON of the wrong shape makes SincronizarPedido throw Error after one log line, with no blank
// after the colon and no open transaction. JSON null instead returns false, adds a single line and
// runs no procedure.
TEST_F(SincronizarPedidoTest, UnreadableJsonAbortsAfterItsLogLine) {
    const char* bad[] = {
        R"({"type":"utPedido.TListaPedidoX","id":1,"fields":{}})",
        R"({"type":"utCliente.TListaCliente","id":1,"fields":{"FListaCliente":null}})",
        R"([1,2])",
    };
    for (const char* text : bad) {
        EXPECT_THROW(upload_json(text), Error) << text;
        EXPECT_THAT(log_lines().back(), HasSubstr("SincronizarPedido - Erro:")) << text;
        EXPECT_THAT(log_lines().back(), ::testing::Not(HasSubstr("Erro: ")))
            << "no blank after the colon: " << log_lines().back();
    }
    EXPECT_FALSE(module().connection().in_transaction());

    // JSON null: False, no transaction, no other line.
    const auto before = log_lines().size();
    EXPECT_FALSE(upload_json("null", 3).result);
    EXPECT_EQ(log_lines().size(), before + 1);
    EXPECT_TRUE(calls().empty());
}

// Caps are inclusive and count products plus services per document, and documents per call. Three
// lines and two documents pass; four lines or three documents are refused before any call, with
// codigo left at 7.
TEST_F(SincronizarPedidoTest, UploadsOverTheCapsAreRefusedBeforeAnythingIsWritten) {
    set_upload_limits({.lines_per_document = 3, .documents_per_call = 2});
    auto of_lines = [](int products, int services) {
        Document d;
        for (int i = 0; i < products; ++i)
            d.itens.push_back(item("T-1"));
        for (int i = 0; i < services; ++i)
            d.servicos.push_back(service_line());
        return d;
    };
    struct Case {
        const char* name;
        std::vector<Document> documents;
        std::string refusal;  // empty: accepted
    };
    const Case cases[] = {
        {"at both caps", {of_lines(2, 1), of_lines(3, 0)}, ""},
        {"a document over the line cap",
         {of_lines(1, 0), of_lines(3, 1)},
         "Erro: SincronizarPedido recusado: documento com 4 linhas, o limite é 3"},
        {"more documents than the cap",
         {of_lines(1, 0), of_lines(1, 0), of_lines(1, 0)},
         "Erro: SincronizarPedido recusado: 3 documentos numa chamada, o limite é 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto calls_before = calls().size();
        const auto documents_before = documents_of_customer();
        const auto out = upload(c.documents, 7);
        if (c.refusal.empty()) {
            EXPECT_TRUE(out.result);
            EXPECT_EQ(documents_of_customer(), documents_before + 2);
            continue;
        }
        // False as for a document the package refused, with its own line;
        // no procedure ran and no transaction was opened.
        EXPECT_FALSE(out.result);
        EXPECT_EQ(out.codigo, 7);
        EXPECT_EQ(calls().size(), calls_before);
        EXPECT_EQ(documents_of_customer(), documents_before);
        EXPECT_FALSE(module().connection().in_transaction());
        const auto lines = log_lines();
        EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()),
                    ElementsAre(c.refusal, kDashes));
    }
}

// Four modules from new_module each upload five quotations on their own thread. All 20 must
// succeed, the customer must end with 20 COTACAO rows and no log line may start with "Erro".
TEST_F(SincronizarPedidoTest, HandheldsUploadingTogetherAllSucceed) {
    constexpr std::size_t kSessions = 4;
    constexpr int kRounds = 5;
    std::vector<std::unique_ptr<server::session::ServerModule>> modules;
    for (std::size_t i = 0; i < kSessions; ++i)
        modules.push_back(new_module());
    // One counter per session, written only by its own thread and read after join, so no increment
    // is shared.
    std::vector<int> succeeded(kSessions, 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kSessions; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < kRounds; ++round) {
                std::int64_t codigo = 0;
                const auto json = boost::json::parse(order_json({quotation()}));
                if (SincronizarPedido(*modules[i], json, codigo))
                    ++succeeded[i];
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (std::size_t i = 0; i < kSessions; ++i)
        EXPECT_EQ(succeeded[i], kRounds) << "session " << i;
    EXPECT_EQ(count("COTACAO WHERE CD_CLIENTE = 900001"), std::int64_t{kSessions} * kRounds);
    for (const auto& line : log_lines())
        EXPECT_EQ(line.rfind("Erro", 0), std::string::npos) << line;
}

}  // namespace
}  // namespace dero::methods::orders::test
