/*
 * Tests SincronizarEspelho, which takes a JSON list of checked stock entries, stores each sent
 * quantity in QTD_ESPELHO of the entry line and writes the line's lots into LOTE_PRODUTO. The
 * fixture adds two entries through ReceivingRows and sets a lot mask with one element that counts
 * the product's earlier lot rows, so each generated code shows how many lots came before it.
 * Uploads are built with the helpers below, turned into JSON by transfer::to_json and parsed back.
 * Results are read with checked and lots. The cases cover a full upload, a fault in any line
 * undoing its whole entry, skipped lines, a resend, null and foreign documents, mask expansion
 * through F_Gera_Lote and two modules uploading at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <functional>
#include <thread>

#include "errors/error_kind.hpp"
#include "methods/orders/order_fixture.hpp"
#include "methods/receiving/receiving.hpp"
#include "methods/receiving/receiving_rows.hpp"
#include "methods/shared/small_routines.hpp"
#include "transfer/json_writer.hpp"
#include "transfer/utCompra.hpp"
#include "transfer/utEspelho_Preenchido.hpp"

namespace dero::methods::receiving::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using transfer::TEspelho_Preenchido;
using transfer::TItensEspelho_Lote;
using transfer::TItensEspelho_Preenchido;
using transfer::TListaEspelho_Preenchido;

// Expected as the last log line of every call below that runs to an end, whether it commits or
// fails; a null document logs no such line.
const std::string kDashes = "----------------------------";
// Date sent with every entry unless a case overrides it; lots() reads it back with the same
// day-first layout, so the database parses it day first.
const std::string kData = "10/12/2026 14:30:00";

// An empty validade leaves DT_VALIDADE null, which shows as an empty last-but-one column in the
// expected lot rows.
TItensEspelho_Lote lot(std::string lote, std::string quantidade, std::string validade = "") {
    return {std::move(lote), std::move(quantidade), std::move(validade)};
}

// Quantities travel as text with a decimal comma, for example "9,5", and are stored back in the
// same form.
TItensEspelho_Preenchido line(std::string nreg, std::string quantidade, std::string produto,
                              std::vector<TItensEspelho_Lote> lots = {}) {
    // The handheld marks the products whose lots the server numbers.
    const std::string automatic = produto == "R-A" ? "S" : "N";
    return {std::move(nreg), std::move(quantidade), std::move(produto), automatic, std::move(lots)};
}

// The date is an entry field, so a bad date faults the whole entry rather than one line.
TEspelho_Preenchido entry(std::string nr, std::vector<TItensEspelho_Preenchido> lines,
                          std::string data = kData) {
    return {std::move(nr), std::move(data), std::move(lines)};
}

// Entry 301 (stock 931, company 931): lines 3001 R-M, 3002 R-A (automatic
// lots), 3003 R-Z. Entry 302 (stock 932, company 932): line 3011 R-M. The
// lot mask is "L-NN", NN the number of lot movements of the product so far
// plus one, so that every generated code tells how many came before it.
class SincronizarEspelhoTest : public orders::test::OrderDatabase {
  protected:
    // rows_ is built on the base fixture's database, so the entries exist before any test body
    // runs.
    SincronizarEspelhoTest() : rows_(db()) {
        rows_.entry(301, 931);
        rows_.line(3001, 301, "R-M", 10);
        rows_.line(3002, 301, "R-A", 5);
        rows_.line(3003, 301, "R-Z", 1);
        rows_.entry(302, 932);
        rows_.line(3011, 302, "R-M", 7);
        db().execute(
            "UPDATE PARAMETRO SET VALOR = 'L-NN', VALOR_LONGO = NULL WHERE CHAVE = 'MASCARA_LOTE'");
        // Clearing every element first leaves NN as the only element, so no element already held
        // in the table can change the generated codes.
        db().execute("DELETE FROM LOTE_MASCARA");
        // With no lot rows for a product the formula gives 1, so its first code is "L-1"; once
        // that row is written the next count gives "L-2".
        db().execute(
            "INSERT INTO LOTE_MASCARA (SIGLA, FORMULA) VALUES ('NN', 'SELECT TO_CHAR(COUNT(*) + "
            "1) FROM LOTE_PRODUTO WHERE CD_PRODUTO = :CD_PRODUTO')");
    }

    // Converts the entries to JSON text and hands it to upload_json, so the method gets a parsed
    // document, as it would from a request.
    bool upload(const std::vector<TEspelho_Preenchido>& entries) {
        return upload_json(transfer::to_json(TListaEspelho_Preenchido{entries}));
    }
    // Lets a test send raw text such as "null" or a document of another kind.
    bool upload_json(const std::string& text) {
        return SincronizarEspelho(module(), boost::json::parse(text));
    }

    // Returns the line's QTD_ESPELHO as text; in these tests a line that was never checked reads
    // "-1".
    std::string checked(std::int64_t nreg) {
        return scalar("SELECT QTD_ESPELHO FROM ITENS_ENTRADA_ESTOQUE WHERE NREG = :N",
                      {{"N", nreg}})
            .to_text();
    }

    // The lot movements of the test's entries, one text per row.
    std::vector<std::string> lots() {
        std::vector<std::string> found;
        // Ordering by product and then by lot code puts R-A before R-M, and B-1 of entry 302
        // before M-1 of entry 301.
        const auto rows = db().query(
            "SELECT CHAVE, NR_LOTE, LOTE_ORIGINAL, CD_PRODUTO, QUANTIDADE, TIPO, TIPO_MOV,"
            " TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS') DATA, TO_CHAR(DT_VALIDADE, 'DD/MM/YYYY') V,"
            " ID FROM LOTE_PRODUTO WHERE CHAVE IN ('301', '302') ORDER BY CD_PRODUTO, NR_LOTE");
        for (const auto& row : rows.rows) {
            std::string text;
            // Columns are joined with "|" and a null column gives empty text, so an automatic lot
            // with no original code shows "L-1||R-A".
            for (const auto& value : row)
                text += (text.empty() ? "" : "|") + value.to_text();
            found.push_back(text);
        }
        return found;
    }

    // Helper that inserts the entries and entry lines; the constructor uses it once per row.
    ReceivingRows rows_;
};

// R-A lots get mask codes in the order sent: the first counts no earlier rows and becomes L-1, the
// second counts that one and becomes L-2.
TEST_F(SincronizarEspelhoTest, TypedAndAutomaticLotsWithAndWithoutExpiry) {
    ASSERT_TRUE(upload({
        entry(
            "301",
            {line("3001", "9,5", "R-M", {lot("M-1", "4", "31/12/2027"), lot("M-2", "5,5")}),
             line("3002", "5", "R-A", {lot("digitado", "2", "01/06/2027"), lot("digitado", "3")})}),
        entry("302", {line("3011", "1", "R-M", {lot("B-1", "1")})}),
    }));

    // The sent text is stored as given, including the decimal comma.
    EXPECT_EQ(checked(3001), "9,5");
    EXPECT_EQ(checked(3002), "5");
    EXPECT_EQ(checked(3003), "-1");  // not sent
    EXPECT_EQ(checked(3011), "1");
    // Automatic lots: the typed code is ignored, one code generated per lot,
    // no original code. ID is the company of the entry's stock location.
    EXPECT_THAT(lots(), ElementsAre("301|L-1||R-A|2|E|E|10/12/2026 14:30:00|01/06/2027|931",
                                    "301|L-2||R-A|3|E|E|10/12/2026 14:30:00||931",
                                    "302|B-1|B-1|R-M|1|E|E|10/12/2026 14:30:00||932",
                                    "301|M-1|M-1|R-M|4|E|E|10/12/2026 14:30:00|31/12/2027|931",
                                    "301|M-2|M-2|R-M|5,5|E|E|10/12/2026 14:30:00||931"));
    // Only one commit line is logged and it names 302, the last entry in the list, although both
    // entries were stored.
    EXPECT_THAT(log_lines(),
                ElementsAre("Criando variáveis para receber conferência das entradas de estoque...",
                            "Commit - Entrada 302 atualizada com êxito !", "Processo Finalizado.",
                            kDashes));
}

TEST_F(SincronizarEspelhoTest, AFaultInTheSecondLineLeavesTheFirstUnchanged) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        TItensEspelho_Preenchido second;
        std::string data = kData;
        // The empty default matches any error line, so for those cases only "Erro: " is checked.
        const char* logged = "";  // part of the error line
    };
    // Each fault comes from a line field, a lot field, the entry date or the mask used to number
    // automatic lots.
    const Case cases[] = {
        {"date the database cannot read", [] {}, line("3003", "1", "R-Z"), "2026-12-10 14:30"},
        {"expiry the database cannot read", [] {},
         line("3002", "1", "R-A", {lot("x", "1", "31/13/2027")})},
        {"quantity with a point", [] {}, line("3003", "2.5", "R-Z"), kData, "FQtd_Produto: '2.5'"},
        {"lot quantity that is no number", [] {}, line("3002", "1", "R-A", {lot("x", "dois")}),
         kData, "FQuantidade: 'dois'"},
        {"lot mask missing",
         [&] { db().execute("DELETE FROM PARAMETRO WHERE CHAVE = 'MASCARA_LOTE'"); },
         line("3002", "1", "R-A", {lot("x", "1")}), kData, "ficou vazio"},
        {"failing mask formula",
         [&] { db().execute("UPDATE LOTE_MASCARA SET FORMULA = 'SELECT NADA FROM DUAL'"); },
         line("3002", "1", "R-A", {lot("x", "1")})},
    };
    // All cases run on one fixture and no arrange step is undone, so each case also inherits the
    // database changes of the cases before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_FALSE(upload(
            {entry("301", {line("3001", "3", "R-M", {lot("M-1", "3")}), c.second}, c.data)}));
        EXPECT_EQ(checked(3001), "-1");
        EXPECT_EQ(checked(3002), "-1");
        EXPECT_THAT(lots(), ElementsAre());
        const auto lines = log_lines();
        // The error line comes second to last, just before the closing dashes.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_THAT(lines[lines.size() - 2], HasSubstr("Erro: "));
        EXPECT_THAT(lines[lines.size() - 2], HasSubstr(c.logged));
        EXPECT_EQ(lines.back(), kDashes);
    }
}

TEST_F(SincronizarEspelhoTest, OnlyLinesOfTheEntryThatAwaitTheirCheckAreTaken) {
    // A line of entry 302 sent under entry 301, and a line that does not
    // exist: both skipped with their lots, the upload still succeeds.
    ASSERT_TRUE(upload({entry("301", {line("3011", "2", "R-M", {lot("X-1", "2")}),
                                      line("999999", "1", "R-M", {lot("X-2", "1")})})}));
    EXPECT_EQ(checked(3011), "-1");
    EXPECT_THAT(lots(), ElementsAre());
    EXPECT_THAT(log_lines(),
                Contains("Item 3011 da entrada 301 não aguarda conferência: ignorado com seus "
                         "lotes."));

    // A resend after a reply that was lost records nothing twice.
    const std::vector<TEspelho_Preenchido> check = {entry(
        "301",
        {line("3001", "4", "R-M", {lot("M-1", "4")}), line("3002", "2", "R-A", {lot("", "2")})})};
    ASSERT_TRUE(upload(check));
    const auto first = lots();
    ASSERT_EQ(first.size(), 2u);
    // Sending the same check again after it was stored adds no lot row and leaves the quantities
    // as they were.
    ASSERT_TRUE(upload(check));
    EXPECT_EQ(lots(), first);
    EXPECT_EQ(checked(3001), "4");
}

// A null document returns false after logging only the reception line, with no dashes.
TEST_F(SincronizarEspelhoTest, NullEmptyListAndAForeignDocument) {
    EXPECT_FALSE(upload_json("null"));
    EXPECT_THAT(
        log_lines(),
        ElementsAre("Criando variáveis para receber conferência das entradas de estoque..."));

    // No entry: nothing to name in the commit line.
    EXPECT_TRUE(upload({}));
    EXPECT_THAT(log_lines(), Contains("Commit - Entrada  atualizada com êxito !"));

    // A document of another kind aborts the call.
    const std::string compra = transfer::to_json(transfer::TListaCompra{{{"", "1", "", {}}}});
    try {
        upload_json(compra);
        ADD_FAILURE() << "a purchase document was taken as a check";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::BadArgument);
    }
    // The error line is prefixed with the method name, unlike the line errors above.
    EXPECT_THAT(log_lines().back(), HasSubstr("SincronizarEspelho - Erro:"));
}

// The remote routine keeps its lenient ending; the replacement is the
// database's REPLACE (every occurrence, NULL removes, no SIGLA no change).
TEST_F(SincronizarEspelhoTest, LotCodeFromTheMaskElements) {
    // Each case sets the mask text and the formula of a second element ZZ; NN still counts the R-A
    // lot rows, which are none here, so NN becomes 1.
    struct Case {
        const char* mask;
        const char* second_formula;  // element 'ZZ'
        const char* code;
        bool logged;
    };
    // "NN/NN-ZZ" gives "1/1-x" because every NN is replaced; a NULL result removes ZZ from
    // "L-ZZ-NN", leaving "L--1"; "SEM" holds no element and comes back unchanged.
    const Case cases[] = {
        {"NN/NN-ZZ", "SELECT 'x' FROM DUAL", "1/1-x", false},
        {"L-ZZ-NN", "SELECT NULL FROM DUAL", "L--1", false},
        {"SEM", "SELECT 'x' FROM DUAL", "SEM", false},
        // Elements in SIGLA order: NN was replaced when ZZ failed.
        {"NN-ZZ", "SELECT NADA FROM DUAL", "1-ZZ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        db().execute("UPDATE PARAMETRO SET VALOR = :M WHERE CHAVE = 'MASCARA_LOTE'",
                     {{"M", c.mask}});
        // The old ZZ row is deleted before the insert so each case keeps exactly one ZZ formula.
        db().execute("DELETE FROM LOTE_MASCARA WHERE SIGLA = 'ZZ'");
        db().execute("INSERT INTO LOTE_MASCARA (SIGLA, FORMULA) VALUES ('ZZ', :F)",
                     {{"F", c.second_formula}});
        // Counting the lines before the call isolates the error line F_Gera_Lote itself writes
        // when a formula fails.
        const auto before = log_lines().size();
        EXPECT_EQ(shared::F_Gera_Lote(module(), "R-A"), c.code);
        EXPECT_EQ(log_lines().size() - before, c.logged ? 1u : 0u);
    }
}

TEST_F(SincronizarEspelhoTest, TwoHandheldsAtOnce) {
    // Each thread uploads through its own module, on different entries.
    auto a = new_module();
    auto b = new_module();
    bool ok_a = false, ok_b = false;
    const auto doc_a = boost::json::parse(transfer::to_json(
        TListaEspelho_Preenchido{{entry("301", {line("3001", "1", "R-M", {lot("A", "1")})})}}));
    const auto doc_b = boost::json::parse(transfer::to_json(
        TListaEspelho_Preenchido{{entry("302", {line("3011", "1", "R-M", {lot("B", "1")})})}}));
    std::thread ta([&] { ok_a = SincronizarEspelho(*a, doc_a); });
    std::thread tb([&] { ok_b = SincronizarEspelho(*b, doc_b); });
    ta.join();
    tb.join();
    EXPECT_TRUE(ok_a);
    EXPECT_TRUE(ok_b);
    // One lot row from each upload: A under 301 and B under 302.
    EXPECT_EQ(lots().size(), 2u);
}

}  // namespace
}  // namespace dero::methods::receiving::test
