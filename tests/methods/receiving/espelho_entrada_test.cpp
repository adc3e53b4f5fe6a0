/*
 * Tests GetListaEspelho_Entrada, which lists open stock entries and their lines so they can be
 * checked. Each test fills ENTRADA_ESTOQUE and ITENS_ENTRADA_ESTOQUE through ReceivingRows, then
 * reads the result through fixture helpers. list calls the method with a tipo and a window inicio
 * to fim, entries collects the entry numbers returned, and count reads FQtd_Registro from a call
 * with tipo T. The tests check which entries qualify, the nine-entry cap, line order, flag
 * defaults, the two child-fetch modes, the log lines and the exact JSON document.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "methods/lists/list_fixture.hpp"
#include "methods/receiving/receiving.hpp"
#include "methods/receiving/receiving_rows.hpp"
#include "transfer/json_writer.hpp"

namespace dero::methods::receiving::test {
namespace {

using ::testing::ElementsAre;
using transfer::TListaEspelho_Entrada;

// The separator line the method logs last.
const std::string kDashes = "----------------------------";

class EspelhoEntrada : public lists::test::ListDatabase {
  protected:
    // Constructing ReceivingRows clears earlier entries and adds the shared master rows before
    // each test.
    EspelhoEntrada() : rows_(db()) {}

    std::optional<TListaEspelho_Entrada> list(const std::string& tipo, std::int32_t inicio = 0,
                                              std::int32_t fim = 0) {
        // The first two arguments are passed empty.
        return GetListaEspelho_Entrada(module(), "", "", tipo, inicio, fim);
    }

    // The entry numbers a call delivers.
    std::vector<std::string> entries(const std::string& tipo, std::int32_t inicio = 0,
                                     std::int32_t fim = 0) {
        std::vector<std::string> numbers;
        // An empty optional yields no numbers.
        if (auto l = list(tipo, inicio, fim))
            for (const auto& e : l->FListaEspelho_Entrada)
                numbers.push_back(e.FNr_Entrada);
        return numbers;
    }

    std::string count() {
        auto l = list("T");
        // With tipo T the first element carries the count as text; when no list comes back, the
        // marker string fails any expected count.
        return l ? l->FListaEspelho_Entrada.at(0).FQtd_Registro : "no list";
    }

    ReceivingRows rows_;
};

// Closed, cancelled and partly checked entries are left out, so only 101 and 105 remain.
TEST_F(EspelhoEntrada, OnlyOpenEntriesWithoutACheckedLineAreOffered) {
    rows_.entry(101);  // every line awaits its check
    rows_.line(1011, 101, "R-Z", 2);
    rows_.line(1012, 101, "R-M", 3);
    rows_.entry(102, 931, "S");  // closed
    rows_.line(1021, 102, "R-Z", 1);
    rows_.entry(103, 931, "N", "S");  // cancelled
    rows_.line(1031, 103, "R-Z", 1);
    rows_.entry(104);  // one line checked already
    rows_.line(1041, 104, "R-Z", 4, 4);
    rows_.line(1042, 104, "R-M", 5);
    rows_.entry(105);  // no lines at all: nothing is checked, so it is offered

    EXPECT_THAT(entries(""), ElementsAre("101", "105"));
    EXPECT_EQ(count(), "2");
    const auto all = list("");
    // Entry 101 comes with both of its lines; entry 105 has none.
    EXPECT_EQ(all->FListaEspelho_Entrada[0].FItensEspelho_Entrada.size(), 2u);
    EXPECT_TRUE(all->FListaEspelho_Entrada[1].FItensEspelho_Entrada.empty());
}

// Twelve entries qualify, yet every view stops at the nine lowest.
TEST_F(EspelhoEntrada, AtMostTheNineLowestEntriesInEveryCallAndWindow) {
    // Twelve qualifying entries, written highest first.
    for (std::int64_t nr = 212; nr >= 201; --nr) {
        rows_.entry(nr);
        // Each entry gets one unchecked line with NREG ten times its number, e.g. 2010 for 201.
        rows_.line(nr * 10, nr, "R-Z", 1);
    }
    const std::vector<std::string> nine = {"201", "202", "203", "204", "205",
                                           "206", "207", "208", "209"};
    EXPECT_EQ(count(), "9");
    EXPECT_EQ(entries(""), nine);
    std::vector<std::string> walked;
    // Windows 1–4, 5–8 and 9–12 return 201–204, 205–208 and then only 209, because of the cap.
    for (std::int32_t first = 1; first <= 12; first += 4)
        for (auto& nr : entries("I", first, first + 3))
            walked.push_back(nr);
    EXPECT_EQ(walked, nine);
    // A window that starts past the ninth position gives no list at all rather than an empty one.
    EXPECT_FALSE(list("I", 10, 12));
}

TEST_F(EspelhoEntrada, LinesByProductNameThenNregWithNullFlagsAsN) {
    rows_.entry(101);
    rows_.line(1001, 101, "R-Z", 1);
    rows_.line(1002, 101, "R-A", 2);
    rows_.line(1003, 101, "R-M", 3);
    rows_.line(1004, 101, "R-A", 4);
    rows_.entry(102);
    rows_.line(1005, 102, "R-M", 5);

    // Calls espelho_entrada directly so the child-fetch mode can be chosen.
    const auto window = espelho_entrada(module(), "I", 1, 2, shared::ChildFetch::PerWindow);
    ASSERT_TRUE(window);
    std::vector<std::string> nregs;
    for (const auto& l : window->FListaEspelho_Entrada.at(0).FItensEspelho_Entrada)
        nregs.push_back(l.FNreg);
    // Lines sort by product name, Abacaxi (1002, 1004), Manga (1003), Zimbro (1001), with NREG
    // breaking ties within a name.
    EXPECT_THAT(nregs, ElementsAre("1002", "1004", "1003", "1001"));
    const auto& zimbro = window->FListaEspelho_Entrada.at(0).FItensEspelho_Entrada.back();
    EXPECT_EQ(zimbro.FUtiliza_Lote, "");  // not defaulted
    // Only the other two NULL flags are reported as N.
    EXPECT_EQ(zimbro.FLote_Automatico, "N");
    EXPECT_EQ(zimbro.FObriga_Vencimento, "N");

    // The same lines as one statement per entry gives.
    EXPECT_EQ(window, espelho_entrada(module(), "I", 1, 2, shared::ChildFetch::PerRow));
}

TEST_F(EspelhoEntrada, WindowDocumentAndLogLines) {
    rows_.entry(101);
    rows_.line(1001, 101, "R-Z", 2.5);
    rows_.line(1002, 101, "R-A", 12);
    rows_.entry(102, 932);

    clear_log();
    EXPECT_EQ(count(), "2");
    // A count call logs the total, then the closing lines.
    EXPECT_THAT(log_lines(), ElementsAre("Preparando para receber entrada. Total: 2",
                                         "Espelho de Entrada - Processo Finalizado.", kDashes));

    clear_log();
    const auto window = list("I", 1, 2);
    // A window logs each entry as its lines are fetched.
    EXPECT_THAT(log_lines(),
                ElementsAre("Obtendo itens da entrada: 101", "Obtendo itens da entrada: 102",
                            "Espelho de Entrada - Processo Finalizado.", kDashes));
    // Quantities use a comma decimal (2.5 becomes "2,5", 12 stays "12"), FQtd_Registro is empty
    // outside a count call, ids number the objects in document order, and entry 102 with no lines
    // has null items rather than an empty array.
    EXPECT_EQ(
        transfer::to_json(window, transfer::JsonForm::Utf8),
        R"({"type":"utEspelho_Entrada.TListaEspelho_Entrada","id":1,"fields":{)"
        R"("FListaEspelho_Entrada":[{"type":"utEspelho_Entrada.TEspelho_Entrada","id":2,)"
        R"("fields":{"FNr_Entrada":"101","FDt_Entrada":"05/12/2026","FCd_Fornecedor":"9901",)"
        R"("FNo_Fornecedor":"Fornecedor de teste","FNr_Documento":"NF-101","FQtd_Registro":"",)"
        R"("FItensEspelho_Entrada":[{"type":"utEspelho_Entrada.TItensEspelho_Entrada","id":3,)"
        R"("fields":{"FCd_Produto":"R-A","FCd_Codigo_Barra":"","FCd_Codigo_Original":"",)"
        R"("FNo_Produto":"Abacaxi","FCd_Unidade":"RX","FDs_Unidade":"Caixa de teste",)"
        R"("FUtiliza_Lote":"S","FQuantidade":"12","FNreg":"1002","FLote_Automatico":"S",)"
        R"("FObriga_Vencimento":"S"}},{"type":"utEspelho_Entrada.TItensEspelho_Entrada",)"
        R"("id":4,"fields":{"FCd_Produto":"R-Z","FCd_Codigo_Barra":"7890000000017",)"
        R"("FCd_Codigo_Original":"Z-ORIG","FNo_Produto":"Zimbro","FCd_Unidade":"RX",)"
        R"("FDs_Unidade":"Caixa de teste","FUtiliza_Lote":"","FQuantidade":"2,5",)"
        R"("FNreg":"1001","FLote_Automatico":"N","FObriga_Vencimento":"N"}}]}},)"
        R"({"type":"utEspelho_Entrada.TEspelho_Entrada","id":5,"fields":{"FNr_Entrada":"102",)"
        R"("FDt_Entrada":"05/12/2026","FCd_Fornecedor":"9901",)"
        R"("FNo_Fornecedor":"Fornecedor de teste","FNr_Documento":"NF-102","FQtd_Registro":"",)"
        R"("FItensEspelho_Entrada":null}}]}})");
}

}  // namespace
}  // namespace dero::methods::receiving::test
