/*
 * Tests the service-control quotation methods on seeded COTACAO_NEW data: the three list methods
 * and SincronizarCotacao_new, which takes scanned serial numbers and moves those units out of
 * stock against a quotation line. The fixture marks T-1, T-2 and T-OFF as serial-controlled and
 * seeds four quotations of company 901. It then adds units in every state the code distinguishes:
 * active, inactive, of another company, of another stock, of another product, and for rental.
 * upload builds the conference JSON that the handheld sends. line and active read back a line's
 * quantity, weight and values, and a unit's ATIVO flag.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "methods/orders/cotacao_new.hpp"
#include "methods/orders/order_fixture.hpp"
#include "transfer/json_writer.hpp"
#include "transfer/utSincronizaConfSaida.hpp"

namespace dero::methods::orders::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using transfer::TListaSincronizaConfSaida;

// Service-control quotations of company 901, stock 901, with serialised
// units of T-1 (and one of T-2) in every state the conference looks at.
class Quotations : public OrderDatabase {
  protected:
    Quotations() {
        for (const char* sql : {
                 "UPDATE PRODUTO SET AO_CONTROLA_NUMERO_DE_SERIE = 'S'"
                 " WHERE CD_PRODUTO IN ('T-1', 'T-2', 'T-OFF')",
                 "INSERT INTO COTACAO_NEW (CD_COTACAO, DT_COTACAO, CD_CLIENTE, ID, AOENCERRAMENTO,"
                 " AO_CANCELADO) VALUES (96000001, SYSDATE, 900001, 901, 'N', 'N')",
                 "INSERT INTO COTACAO_NEW (CD_COTACAO, DT_COTACAO, CD_CLIENTE, ID, AOENCERRAMENTO,"
                 " AO_CANCELADO) VALUES (96000002, SYSDATE, 900001, 901, 'N', 'S')",
                 "INSERT INTO COTACAO_NEW (CD_COTACAO, DT_COTACAO, CD_CLIENTE, ID, AOENCERRAMENTO,"
                 " AO_CANCELADO) VALUES (96000003, SYSDATE, 900001, 901, 'S', 'N')",
                 "INSERT INTO COTACAO_NEW (CD_COTACAO, DT_COTACAO, CD_CLIENTE, ID, AOENCERRAMENTO,"
                 " AO_CANCELADO) VALUES (96000004, SYSDATE, 900001, 901, 'N', 'N')",
                 // Lines: open, rejected, of cancelled and closed quotations, inactive product.
                 "INSERT INTO PECAS_COTACAO_NEW (NREG, CD_COTACAO, CD_SEQUENCIA, CD_PRODUTO,"
                 " QUANTIDADE, VL_TOTAL, VL_UNITARIO, CD_ESTOQUE, ITEM_REJEITADO) VALUES"
                 " (9600011, 96000001, 1, 'T-1', 5, 50, 10, 901, 'N')",
                 "INSERT INTO PECAS_COTACAO_NEW (NREG, CD_COTACAO, CD_SEQUENCIA, CD_PRODUTO,"
                 " QUANTIDADE, VL_TOTAL, VL_UNITARIO, CD_ESTOQUE, ITEM_REJEITADO) VALUES"
                 " (9600012, 96000001, 2, 'T-1', 2, 20, 7, 901, 'N')",
                 "INSERT INTO PECAS_COTACAO_NEW (NREG, CD_COTACAO, CD_SEQUENCIA, CD_PRODUTO,"
                 " QUANTIDADE, CD_ESTOQUE, ITEM_REJEITADO) VALUES"
                 " (9600013, 96000001, 3, 'T-2', 1, 901, 'S')",
                 "INSERT INTO PECAS_COTACAO_NEW (NREG, CD_COTACAO, CD_SEQUENCIA, CD_PRODUTO,"
                 " QUANTIDADE, CD_ESTOQUE, ITEM_REJEITADO) VALUES"
                 " (9600021, 96000002, 1, 'T-1', 1, 901, 'N')",
                 "INSERT INTO PECAS_COTACAO_NEW (NREG, CD_COTACAO, CD_SEQUENCIA, CD_PRODUTO,"
                 " QUANTIDADE, CD_ESTOQUE, ITEM_REJEITADO) VALUES"
                 " (9600031, 96000003, 1, 'T-1', 1, 901, 'N')",
                 "INSERT INTO PECAS_COTACAO_NEW (NREG, CD_COTACAO, CD_SEQUENCIA, CD_PRODUTO,"
                 " QUANTIDADE, CD_ESTOQUE, ITEM_REJEITADO) VALUES"
                 " (9600041, 96000004, 1, 'T-OFF', 1, 901, 'N')",
             })
            db().execute(sql);
        // T1-A, T1-B and T1-C weigh 1.5, 2 and 2.5, so moving all three gives a line weight of 6.
        unit(9600101, "T1-A", "T-1", 1.5);
        unit(9600102, "T1-B", "T-1", 2);
        unit(9600103, "T1-C", "T-1", 2.5);
        unit(9600104, "T1-INATIVA", "T-1", 1, "'N'");
        unit(9600105, "T1-EMPRESA", "T-1", 1, "'S'", 1);
        unit(9600106, "T1-ESTOQUE", "T-1", 1, "'S'", 901, 1);
        unit(9600107, "T2-A", "T-2", 1);
        unit(9600108, "T1-LOCACAO", "T-1", 1, "'S'", 901, 901, "'S'");
        unit(9600109, "TOFF-A", "T-OFF", 1);
    }

    // ativo and locacao are spliced into the SQL as literals, so callers pass them quoted, as in
    // "'N'".
    void unit(std::int64_t nreg, const std::string& numero, const std::string& produto, double peso,
              const std::string& ativo = "'S'", std::int64_t id = 901, std::int64_t estoque = 901,
              const std::string& locacao = "'N'") {
        db().execute(
            "INSERT INTO NUMERO_DE_SERIE (NREG, CD_NUMERO_SERIE, CD_PRODUTO, PESO, ATIVO,"
            " ID, CD_ESTOQUE, ITEM_LOCACAO) VALUES (:NREG, :NR, :P, :PESO, " +
                ativo + ", :ID, :E, " + locacao + ")",
            {{"NREG", nreg},
             {"NR", numero},
             {"P", produto},
             {"PESO", peso},
             {"ID", id},
             {"E", estoque}});
    }

    struct ScannedLine {
        std::string nreg, sequencia;
        std::vector<std::string> numeros;
    };
    // Each scanned number becomes one entry of the line. With cotacao "-", the list is sent empty
    // whatever lines are given.
    bool upload(const std::vector<ScannedLine>& lines, const std::string& cotacao = "96000001") {
        TListaSincronizaConfSaida list;
        if (!lines.empty() || cotacao != "-") {
            auto& c = list.FListaSincronizaConfSaida.emplace_back();
            c.FCd_Cotacao = cotacao;
            c.FCd_Operador = "901";
            for (const auto& l : lines) {
                auto& p = c.FItensCotacao.emplace_back();
                p.FNreg = l.nreg;
                p.FSequencia = l.sequencia;
                for (const auto& n : l.numeros)
                    p.FNumerosSerie.push_back({n});
            }
        }
        if (cotacao == "-")
            list.FListaSincronizaConfSaida.clear();
        return SincronizarCotacao_new(module(), boost::json::parse(transfer::to_json(list)));
    }

    // Null columns come back empty, as in "5//50/10" for a line whose PESO_TOTAL was never set.
    std::string line(std::int64_t nreg) {
        return scalar(
                   "SELECT QUANTIDADE || '/' || PESO_TOTAL || '/' || VL_TOTAL || '/' ||"
                   " VL_UNITARIO FROM PECAS_COTACAO_NEW WHERE NREG = :N",
                   {{"N", nreg}})
            .to_text();
    }
    std::string active(const std::string& numero) {
        return scalar("SELECT ATIVO FROM NUMERO_DE_SERIE WHERE CD_NUMERO_SERIE = :N",
                      {{"N", numero}})
            .to_text();
    }
};

TEST_F(Quotations, ListsShowOpenLinesOfSerialProductsInKeyOrder) {
    std::vector<std::string> cotacoes;
    const auto quotations = GetListaCotacao_new(module(), "", "", "", 0, 0);
    for (const auto& c : quotations->FListaCotacao_new)
        cotacoes.push_back(c.FCd_Cotacao);
    EXPECT_THAT(cotacoes, Contains("96000001"));
    for (const char* hidden : {"96000002", "96000003", "96000004"})
        EXPECT_THAT(cotacoes, Not(Contains(hidden)));
    // Codes are compared as numbers, because string order could differ for codes of different
    // lengths.
    EXPECT_TRUE(std::is_sorted(cotacoes.begin(), cotacoes.end(),
                               [](auto& a, auto& b) { return std::stoll(a) < std::stoll(b); }));

    std::vector<std::string> produtos;
    const auto lines = GetListaProdutos_Cotacao_new(module(), "", "", "", 0, 0);
    for (const auto& p : lines->FListaProdutos_Cotacao_new)
        if (p.FCd_Cotacao.starts_with("9600000"))
            produtos.push_back(p.FCd_Cotacao + "/" + p.FNreg + "/" + p.FCd_Produto + "/" +
                               p.FQuantidade + "/" + p.FPeso + "/" + p.FSequencia);
    EXPECT_THAT(produtos, ElementsAre("96000001/9600011/T-1/5/0/1", "96000001/9600012/T-1/2/0/2"));

    std::vector<std::string> numeros;
    const auto all =
        GetListaNrSerie_Cotacao_new(module(), "", "", "", 0, 0)->FListaNrSerie_Cotacao_new;
    for (const auto& n : all)
        numeros.push_back(n.FNr_Serie);
    // Units of another company or stock are still listed, and so is the unit of T-OFF.
    for (const char* listed : {"T1-A", "T1-EMPRESA", "T1-ESTOQUE", "TOFF-A"})
        EXPECT_THAT(numeros, Contains(listed));
    // Inactive, rental, and of a product only on a rejected line.
    for (const char* hidden : {"T1-INATIVA", "T1-LOCACAO", "T2-A"})
        EXPECT_THAT(numeros, Not(Contains(hidden)));
    EXPECT_THAT(log_lines(), Contains("Preparando para receber grupo. Total: " +
                                      GetListaNrSerie_Cotacao_new(module(), "", "", "T", 0, 0)
                                          ->FListaNrSerie_Cotacao_new.at(0)
                                          .FQtd_Registro));

    // Consecutive windows give the whole list once, in its order.
    std::vector<transfer::TNrSerie_Cotacao_new> windows;
    // Windows of seven (first to first + 6, inclusive) concatenated must reproduce the full list
    // exactly, element by element.
    for (std::int32_t first = 1; first <= static_cast<std::int32_t>(all.size()); first += 7) {
        const auto window = GetListaNrSerie_Cotacao_new(module(), "", "", "I", first, first + 6);
        for (const auto& n : window->FListaNrSerie_Cotacao_new)
            windows.push_back(n);
    }
    EXPECT_EQ(windows, all);
}

TEST_F(Quotations, ScannedUnitsLeaveAndTheLineBecomesWhatTheyAre) {
    ASSERT_TRUE(upload(
        {{"9600011",
          "1",
          {"T1-A", "T1-B", "T1-C", "T1-INATIVA", "T1-EMPRESA", "T1-ESTOQUE", "T2-A", "NAO-EXISTE"}},
         {"9600012", "2", {"NAO-EXISTE"}}}));
    // Three units moved: quantity, weight, and the line's unit value per unit.
    EXPECT_EQ(line(9600011), "3/6/30/10");
    // Every number skipped: nothing attached, the unit value kept.
    EXPECT_EQ(line(9600012), "0/0/0/7");
    for (const char* moved : {"T1-A", "T1-B", "T1-C"})
        EXPECT_EQ(active(moved), "N") << moved;
    // Another product's unit in the same company and stock is not taken.
    for (const char* kept : {"T1-EMPRESA", "T1-ESTOQUE", "T2-A"})
        EXPECT_EQ(active(kept), "S") << kept;
    // One procedure call per moved unit. Position 15 carries the line's NREG, 16 its sequence, and
    // 17 a note naming the quotation.
    const auto moves = calls_of("P_MOVIMENTA_NUMERO_DE_SERIE");
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].values.at(1), db::Value("S"));
    EXPECT_EQ(moves[0].values.at(15), db::Value("9600011"));
    EXPECT_EQ(moves[0].values.at(16), db::Value("1"));
    EXPECT_EQ(moves[0].values.at(17), db::Value("Saída pelo Controle de Serviço Nr: 96000001"));

    const auto lines = log_lines();
    // The select and the update are logged between dashed banners. The update shows the line's
    // NREG and the computed values as quoted literals.
    const auto select =
        std::find(lines.begin(), lines.end(),
                  "------------SELECT ------------------------------------------------------");
    ASSERT_NE(select, lines.end());
    EXPECT_EQ(
        select[1],
        "SELECT NVL(SUM(N.PESO),0) PESO, COUNT(*) QTD, CASE WHEN SUM(NVL(CB.PESO,0)) > 0 THEN "
        "NVL(SUM(NVL(CB.VALOR,0) * NVL(CB.PESO,0)),0) ELSE NVL(SUM(NVL(PC.VL_TOTAL,0) / "
        "NULLIF(NVL(QUANTIDADE,0),0)),0) END VL_TOTAL FROM PECAS_COTACAO_NEW PC, PRODUTO P, "
        "NUMERO_DE_SERIE N, CSV_BOBINA CB WHERE PC.CD_PRODUTO = P.CD_PRODUTO AND "
        "P.AO_CONTROLA_NUMERO_DE_SERIE = 'S' AND PC.NREG = '9600011' AND N.CHAVE_DEST_CTL = "
        "PC.NREG AND SEQ_DEST_CTL = PC.CD_SEQUENCIA AND N.CD_NUMERO_SERIE = CB.LOTE_PI(+)");
    EXPECT_EQ(select[2], std::string(72, '-'));
    EXPECT_EQ(select[3],
              "------------UPDATE ------------------------------------------------------");
    EXPECT_EQ(select[4],
              "UPDATE PECAS_COTACAO_NEW   SET QUANTIDADE = '3' ,PESO_TOTAL     = '6' ,VL_TOTAL  "
              "     = '30' ,VL_UNITARIO    = '10' WHERE NREG      = 9600011");
    EXPECT_EQ(select[5], std::string(54, '-'));
    EXPECT_THAT(lines, Contains("UPDATE PECAS_COTACAO_NEW   SET QUANTIDADE = '0' ,PESO_TOTAL     "
                                "= '0' ,VL_TOTAL       = '0' WHERE NREG      = 9600012"));
    EXPECT_THAT(lines, Contains("Commit - Controle de serviço 96000001 atualizada com êxito !"));
}

TEST_F(Quotations, CoilRecordsWithWeightGiveTheValue) {
    db().execute("INSERT INTO CSV_BOBINA (LOTE_PI, PESO, VALOR) VALUES ('T1-A', 2, 3)");
    db().execute("INSERT INTO CSV_BOBINA (LOTE_PI, PESO, VALOR) VALUES ('T1-B', 1, 4)");
    ASSERT_TRUE(upload({{"9600011", "1", {"T1-A", "T1-B", "T1-C"}}}));
    // Coil weights total 3, which is above 0, so VL_TOTAL = 3 x 2 + 4 x 1 = 10. The unit weight
    // total stays 6, and the unit value is 10 / 3, written with a decimal comma.
    EXPECT_EQ(line(9600011), "3/6/10/3,33333333333333");
}

TEST_F(Quotations, AFailedMovementLeavesNothingAndTheRestCommits) {
    // The second movement's record collides with one already there, after
    // the procedure has taken its unit out of stock.
    set_next_value("SEQ_MOVIMENTO_NUMERO_SERIE", 96009001);
    db().execute(
        "INSERT INTO MOVIMENTO_NUMERO_SERIE (NREG, NREG_NUMERO_SERIE, TIPO_MOV)"
        " VALUES (96009002, 9600109, 'E')");
    // The whole upload still succeeds, keeping T1-A's movement while T1-B stays active and
    // unattached.
    ASSERT_TRUE(upload({{"9600011", "1", {"T1-A", "T1-B"}}}));
    EXPECT_EQ(active("T1-A"), "N");
    EXPECT_EQ(active("T1-B"), "S");
    EXPECT_EQ(scalar("SELECT CHAVE_DEST_CTL FROM NUMERO_DE_SERIE WHERE CD_NUMERO_SERIE = 'T1-B'")
                  .is_null(),
              true);
    // The line reflects only T1-A: quantity 1, weight 1.5, and 50 / 5 = 10 for both values.
    EXPECT_EQ(line(9600011), "1/1,5/10/10");
    EXPECT_THAT(log_lines(),
                Contains(::testing::StartsWith("Erro: F_Movimenta_Numero_de_Serie - ")));
}

TEST_F(Quotations, EmptyListNullAndBadRecords) {
    // An empty list still commits, with an empty quotation code in the message, hence the two
    // spaces.
    EXPECT_TRUE(upload({}, "-"));
    EXPECT_THAT(log_lines(), Contains("Commit - Controle de serviço  atualizada com êxito !"));
    EXPECT_FALSE(SincronizarCotacao_new(module(), boost::json::value(nullptr)));
    // A line record that is not a number fails the call before anything moves.
    EXPECT_FALSE(upload({{"9600011", "1", {"T1-A"}}, {"9600012 OR 1=1", "2", {"T1-B"}}}));
    EXPECT_EQ(active("T1-A"), "S");
    EXPECT_EQ(line(9600011), "5//50/10");
}

}  // namespace
}  // namespace dero::methods::orders::test
