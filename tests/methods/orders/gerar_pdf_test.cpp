/*
 * Exercises gerar_pdf directly on a fixture module: each call renders a quotation, writes it to
 * Relatorio/Operador_<operador>_Cotacao.pdf under the context's working folder, and returns the
 * same bytes while setting the size argument. The fixture helpers locate and read that file and
 * list the folder, so the tests can check that a later call replaces it, that refused arguments
 * leave both the size and the folder untouched, and that nothing else is left behind. Logo
 * problems are only logged, and two sessions writing for one operator at once each still get their
 * own complete document.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "errors/error_kind.hpp"
#include "methods/orders/gerar_pdf.hpp"
#include "methods/orders/quotation_fixture.hpp"
#include "support/pdf_reader.hpp"

namespace dero::methods::orders::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Fixed print time passed to every call, so the timestamp printed on the page is known in advance.
const DateTime kPrinted{2026, 12, 13, 9, 5, 7, 0};

class GerarPdf : public QuotationDatabase {
  protected:
    fs::path folder() const { return context().working_folder / "Relatorio"; }
    fs::path file_of(const std::string& operador) const {
        return folder() / ("Operador_" + operador + "_Cotacao.pdf");
    }
    // An absent file yields an empty vector, which then fails the equality checks.
    static std::vector<std::uint8_t> read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Empty when the folder was never created; sorted because directory iteration order is
    // unspecified.
    std::vector<std::string> folder_listing() const {
        std::vector<std::string> names;
        if (fs::exists(folder()))
            for (const auto& e : fs::directory_iterator(folder()))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(GerarPdf, WritesTheFileAndReturnsIt) {
    // Two product lines and one service row; the service row's total of 50 less its discount of 5
    // is the 45 counted in the final total.
    add_quotation(974001,
                  {{.produto = "T-1", .quantidade = 2, .total_liquido = 20},
                   {.produto = "T-2", .quantidade = 1.5, .unitario = 5.5, .total_liquido = 8.25}},
                  {{.total = 50, .desconto = 5}});
    std::int64_t size = 0;
    const auto pdf = gerar_pdf(module(), "974001", "12", size, kPrinted);
    // size reports the byte count of the returned document, and the written file must hold exactly
    // those bytes.
    EXPECT_EQ(size, static_cast<std::int64_t>(pdf.size()));
    EXPECT_EQ(read(file_of("12")), pdf);
    EXPECT_THAT(log_lines(), Contains("Gerando PDF: " + file_of("12").string()));

    const auto contents = ::dero::test::read_pdf(pdf);
    EXPECT_EQ(contents.pages, 1);
    for (const char* text :
         {"974001", "Cliente de teste da Silva", "Rua das Flores", "Produto um", "Produto dois",
          "1,5", "R$ 28,25", "R$ 12,50", "R$ 3,00",
          // 20 + 5.5 x 1.5 (rounded 8.25) + services 45
          "R$ 73,25", "30/60 dias", "Boleto bancário", "13/12/2026 09:05:07", "Página 1"})
        EXPECT_THAT(contents.texts, Contains(text));

    // The next call for the operator replaces the file; nothing else is left.
    add_quotation(974002, {});
    // Same operator, so the same file name: the second document overwrites the first.
    const auto second = gerar_pdf(module(), "974002", "12", size, kPrinted);
    EXPECT_EQ(read(file_of("12")), second);
    EXPECT_THAT(::dero::test::read_pdf(second).texts, Contains("974002"));
    // A single entry shows that no temporary file survives the rewrite.
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"Operador_12_Cotacao.pdf"});

    // The bound method takes the two arguments that play no part.
    const auto bound = GerarPDF(module(), "X", "974002", "Y", "12", size);
    EXPECT_EQ(bound.size(), static_cast<std::size_t>(size));
}

TEST_F(GerarPdf, RefusedBeforeAnyFileIsTouched) {
    add_quotation(974101, {});
    // Used by the no-payment-type case: the row exists, yet the call must still report it as not
    // found.
    db().execute(
        "INSERT INTO COTACAO (CD_COTACAO, DT_COTACAO, CD_CLIENTE, ID, CD_FORMA_PAGTO, "
        "NREG_ENDERECO_CLI) VALUES (974102, SYSDATE, 900001, 901, 901, 990001)");
    struct Case {
        const char* what;
        std::string codigo, operador, message;
    };
    // Operators must be non-empty, at most 64 characters, and free of separators, dots, blanks,
    // non-ASCII letters and control characters; numbers must parse as integers in range.
    const Case cases[] = {
        {"empty operator", "974101", "", "Código de operador inválido"},
        {"parent folder", "974101", "../x", "Código de operador inválido"},
        {"a path", "974101", "a/b", "Código de operador inválido"},
        {"dots", "974101", "..", "Código de operador inválido"},
        {"a blank", "974101", "a b", "Código de operador inválido"},
        {"backslash", "974101", "..\\x", "Código de operador inválido"},
        {"accented letter", "974101", "joão", "Código de operador inválido"},
        {"a line break", "974101", "12\n", "Código de operador inválido"},
        {"65 characters", "974101", std::string(65, 'a'), "Código de operador inválido"},
        {"not a number", "abc", "12", "Número de cotação inválido: 'abc'"},
        {"a decimal", "1.5", "12", "Número de cotação inválido"},
        {"an empty number", "", "12", "Número de cotação inválido"},
        {"past the integer range", "99999999999", "12", "Número de cotação inválido"},
        {"unknown quotation", "974999", "12", "Cotação 974999 não encontrada"},
        {"no payment type", "974102", "12", "Cotação 974102 não encontrada"},
    };
    for (const auto& c : cases) {
        // Starts at -1 so the check after the call proves that a refusal never writes the size.
        std::int64_t size = -1;
        try {
            gerar_pdf(module(), c.codigo, c.operador, size, kPrinted);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << c.what;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::BadArgument) << c.what;
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
        }
        EXPECT_EQ(size, -1) << c.what;
        // The folder must not even exist, so every check runs before any directory is created.
        EXPECT_FALSE(fs::exists(folder())) << c.what;
    }
    // 64 characters are taken.
    std::int64_t size = 0;
    // The length limit is inclusive: 64 characters pass where 65 were refused.
    gerar_pdf(module(), "974101", std::string(64, 'a'), size, kPrinted);
    EXPECT_TRUE(fs::exists(file_of(std::string(64, 'a'))));
}

TEST_F(GerarPdf, AMissingOrUnreadableLogoIsLoggedAndLeftOut) {
    add_quotation(974201, {});
    struct Case {
        db::Value logo;
        const char* log;
    };
    // A null logo and a short blob that cannot be read as an image; each is logged, and a PDF is
    // still produced.
    const Case cases[] = {
        {db::Value(), "Logotipo da empresa ausente"},
        {db::Value(db::Blob{0xFF, 0xD8, 0xFF, 0x00, 0x01}), "Logotipo ilegível"},
    };
    for (const auto& c : cases) {
        // The same company row is rewritten for each case, so the cases do not depend on one
        // another.
        db().execute("UPDATE EMPRESA SET LOGOTIPO = :LOGO WHERE ID = 901", {{"LOGO", c.logo}});
        std::int64_t size = 0;
        gerar_pdf(module(), "974201", "7", size, kPrinted);
        EXPECT_GT(size, 0);
        EXPECT_THAT(log_lines(), Contains(HasSubstr(c.log)));
    }
}

TEST_F(GerarPdf, ConcurrentCallsForOneOperatorEachGetTheirOwnPdf) {
    add_quotation(974301, {{.produto = "T-1"}});
    add_quotation(974302, {{.produto = "T-2"}});
    // Two separate modules, so the calls run in two sessions that write the same operator's file
    // in one working folder.
    auto a = new_module();
    auto b = new_module();
    std::vector<std::vector<std::uint8_t>> from_a, from_b;
    auto run = [](server::session::ServerModule& m, const char* code,
                  std::vector<std::vector<std::uint8_t>>& out) {
        for (int i = 0; i < 8; ++i) {
            std::int64_t size = 0;
            out.push_back(gerar_pdf(m, code, "12", size, kPrinted));
        }
    };
    std::thread ta([&] { run(*a, "974301", from_a); });
    std::thread tb([&] { run(*b, "974302", from_b); });
    ta.join();
    tb.join();
    // A document from one thread must never carry the other's quotation, so neither call may
    // return bytes the other wrote to the shared file.
    for (const auto& pdf : from_a) {
        const auto texts = ::dero::test::read_pdf(pdf).texts;
        EXPECT_THAT(texts, Contains("974301"));
        EXPECT_THAT(texts, Not(Contains("974302")));
    }
    for (const auto& pdf : from_b)
        EXPECT_THAT(::dero::test::read_pdf(pdf).texts, Contains("974302"));
    // The file is one of the two whole documents, and no scratch file is left.
    const auto file = read(file_of("12"));
    // The final file must equal the last document of one of the threads, never a mix of both.
    EXPECT_TRUE(file == from_a.back() || file == from_b.back());
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"Operador_12_Cotacao.pdf"});
}

}  // namespace
}  // namespace dero::methods::orders::test
