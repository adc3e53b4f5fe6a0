/*
 * Tests SincronizarCompra, which stores uploaded purchase requests from a parsed JSON list. Each
 * request becomes one SOLICITACAO_COMPRA header, each line one ITENS_SOLICITACAO_COMPRA row, and
 * each distinct stock location one SOLICITACAO_COMPRA_ESTOQUE row. The fixture seeds entry 301 so
 * T-1 has a last receipt of 17, and it fixes both sequences' next values. upload serialises
 * TCompra objects with to_json and parses them back. The tests check the stored columns and log
 * lines, that one failing request rolls back the whole upload, the reply to null, and eight
 * sessions uploading at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <set>
#include <thread>

#include "methods/orders/order_fixture.hpp"
#include "methods/receiving/receiving.hpp"
#include "methods/receiving/receiving_rows.hpp"
#include "transfer/json_writer.hpp"
#include "transfer/utCompra.hpp"

namespace dero::methods::receiving::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using transfer::TCompra;
using transfer::TItensCompra;
using transfer::TListaCompra;

// The separator line the method logs last.
const std::string kDashes = "----------------------------";

// Requests of operator 901 for products T-1 and T-2 (whose last receipt,
// in entry 301, was 17 units of T-1) into stock locations 931 and 932.
class SincronizarCompraTest : public orders::test::OrderDatabase {
  protected:
    // Request numbers start at 700 and line numbers at 5000, so the expected numbers are fixed.
    SincronizarCompraTest() : rows_(db()) {
        rows_.entry(301, 931);
        rows_.line(3001, 301, "T-1", 17);
        set_next_value("SEQ_SOLICITACAO_COMPRAS", 700);
        set_next_value("SEQ_ITENS_SOL_COMPRA", 5000);
    }

    bool upload(const std::vector<TCompra>& requests) {
        return upload_json(transfer::to_json(TListaCompra{requests}));
    }
    bool upload_json(const std::string& text) {
        return SincronizarCompra(module(), boost::json::parse(text));
    }

    // The rows of a statement, one text per row.
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> found;
        // Each row's values are joined with | in column order.
        for (const auto& row : db().query(sql).rows) {
            std::string text;
            for (const auto& value : row)
                text += (text.empty() ? "" : "|") + value.to_text();
            found.push_back(text);
        }
        return found;
    }

    ReceivingRows rows_;
};

// Builds a request of operator 901; the date and observation can be overridden.
TCompra request(std::vector<TItensCompra> lines, std::string data = "11/12/2026 09:15:00",
                std::string observacao = "") {
    return {std::move(data), "901", std::move(observacao), std::move(lines)};
}

TEST_F(SincronizarCompraTest, TwoRequestsWithTheirLinesAndLocations) {
    ASSERT_TRUE(upload({
        request({{"T-1", "2,5", "931"}, {"T-2", "1", "932"}, {"T-1", "3", "931"}},
                "11/12/2026 09:15:00", "Água d'coco \"gelada\""),
        request({}),  // no lines: its header only
    }));

    // Each header takes its own number as NR_PROCESSO, situation A and mobile flag S, and the
    // observation keeps its quotes and accents.
    EXPECT_THAT(rows("SELECT NR_SOLICITACAO, TO_CHAR(DATA_SOLICITACAO, 'DD/MM/YYYY HH24:MI:SS'),"
                     " NR_PROCESSO, SITUACAO, CD_OPERADOR, OBSERVACAO, AO_MOBILE"
                     " FROM SOLICITACAO_COMPRA WHERE NR_SOLICITACAO >= 700"
                     " ORDER BY NR_SOLICITACAO"),
                ElementsAre("700|11/12/2026 09:15:00|700|A|901|Água d'coco \"gelada\"|S",
                            "701|11/12/2026 09:15:00|701|A|901||S"));
    // QTD_ULTIMA_COMPRA is 17 for T-1, from entry 301, and 0 for T-2, which has no receipt;
    // quantities keep the comma decimal.
    EXPECT_THAT(rows("SELECT NREG, NR_SOLICITACAO, CD_PRODUTO, QTD_SOLICITADA, NR_PROCESSO,"
                     " AO_ALTERADO, CD_ESTOQUE, QTD_ULTIMA_COMPRA FROM ITENS_SOLICITACAO_COMPRA"
                     " WHERE NR_SOLICITACAO >= 700 ORDER BY NREG"),
                ElementsAre("5000|700|T-1|2,5|700|S|931|17", "5001|700|T-2|1|700|S|932|0",
                            "5002|700|T-1|3|700|S|931|17"));
    // The two T-1 lines at 931 give a single location row, so 700 lists 931 and 932 once each, and
    // 701, with no lines, has none.
    EXPECT_THAT(rows("SELECT NR_SOLICITACAO, CD_ESTOQUE FROM SOLICITACAO_COMPRA_ESTOQUE"
                     " WHERE NR_SOLICITACAO >= 700 ORDER BY NR_SOLICITACAO, CD_ESTOQUE"),
                ElementsAre("700|931", "700|932"));
    EXPECT_THAT(log_lines(), ElementsAre("Criando variáveis para receber solicitações de compra",
                                         "Inserindo Compra: 700", "Inserindo Compra: 701",
                                         "Commit - Processo de compra realizada com êxito !",
                                         "Processo Finalizado.", kDashes));
}

TEST_F(SincronizarCompraTest, AFailingSecondRequestLeavesNothingOfTheFirst) {
    struct Case {
        const char* name;
        TCompra second;
        const char* logged;
        std::int64_t next;  // the next number drawn afterwards (the check draws one too)
    };
    // Date case: 700 and 701 are drawn, then the check draws 702. Quantity case: nothing is drawn,
    // so the check draws 703.
    const Case cases[] = {
        // The database refuses the date: both numbers were drawn and stay used.
        {"date", request({{"T-1", "1", "931"}}, "2026-12-11"), "Erro: ", 702},
        // Refused before the transaction: no number drawn.
        {"quantity", request({{"T-1", "1.5", "931"}}), "FQtd_Solicitada: '1.5'", 703},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first request is valid; only the second one fails.
        EXPECT_FALSE(upload({request({{"T-2", "1", "931"}}), c.second}));
        EXPECT_EQ(count("SOLICITACAO_COMPRA WHERE NR_SOLICITACAO >= 700"), 0);
        EXPECT_EQ(count("ITENS_SOLICITACAO_COMPRA WHERE NR_SOLICITACAO >= 700"), 0);
        EXPECT_EQ(count("SOLICITACAO_COMPRA_ESTOQUE WHERE NR_SOLICITACAO >= 700"), 0);
        const auto lines = log_lines();
        // The error text sits on the line just before the closing separator.
        EXPECT_THAT(lines.at(lines.size() - 2), HasSubstr(c.logged));
        EXPECT_EQ(scalar("SELECT SEQ_SOLICITACAO_COMPRAS.NEXTVAL FROM DUAL").as_integer(), c.next);
    }
}

TEST_F(SincronizarCompraTest, NullIsFalseWithoutFurtherLines) {
    EXPECT_FALSE(upload_json("null"));
    // The method logs only its first line.
    EXPECT_THAT(log_lines(), ElementsAre("Criando variáveis para receber solicitações de compra"));
}

TEST_F(SincronizarCompraTest, EightSessionsAtOnce) {
    constexpr int kSessions = 8;
    std::vector<std::unique_ptr<server::session::ServerModule>> modules;
    for (int i = 0; i < kSessions; ++i)
        modules.push_back(new_module());
    const auto document = boost::json::parse(
        transfer::to_json(TListaCompra{{request({{"T-1", "1", "931"}, {"T-2", "2", "932"}})}}));
    // Uses int rather than vector<bool>, whose elements share bytes and so cannot be written by
    // different threads at once.
    std::vector<int> ok(kSessions, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kSessions; ++i)
        threads.emplace_back([&, i] { ok[i] = SincronizarCompra(*modules[i], document); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ok, std::vector<int>(kSessions, 1));
    EXPECT_EQ(count("SOLICITACAO_COMPRA WHERE NR_SOLICITACAO >= 700"), kSessions);
    // Each of the eight uploads adds one header, two lines and two location rows.
    EXPECT_EQ(count("ITENS_SOLICITACAO_COMPRA WHERE NR_SOLICITACAO >= 700"), 2 * kSessions);
    EXPECT_EQ(count("SOLICITACAO_COMPRA_ESTOQUE WHERE NR_SOLICITACAO >= 700"), 2 * kSessions);
}

}  // namespace
}  // namespace dero::methods::receiving::test
