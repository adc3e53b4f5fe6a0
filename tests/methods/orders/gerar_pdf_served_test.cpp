// GerarPDF through the real server (dero-mobile serve): the PDF as the HTTP
// body, as the JSON result's byte array, and over TCP.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <iterator>

#include "methods/orders/quotation_fixture.hpp"
#include "support/net_client.hpp"
#include "support/pdf_reader.hpp"
#include "support/server_process.hpp"

namespace dero::methods::orders::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Route prefix shared by every HTTP request; the method name and its path arguments are appended
// to it.
const std::string kBase = "/datasnap/rest/TServerMethods1/";

class ServedGerarPdf : public QuotationDatabase {
  protected:
    // Members initialize in declaration order, so dir_ already exists when the body runs, and the
    // quotation is written to the database file before the server process is started on the two
    // ports.
    ServedGerarPdf() : http_(::dero::test::free_port()), tcp_(::dero::test::free_port()) {
        add_quotation(975001, {{.produto = "T-1", .quantidade = 3, .total_liquido = 30}});
        server_ = ::dero::test::serve_folder(dir_.path(), "sqlite:" + database_file().string(),
                                             http_, tcp_);
    }

    // Reads the PDF the server wrote in its working folder for operator 12; a file that cannot be
    // opened yields an empty string, which then fails the comparisons.
    std::string file() const {
        std::ifstream in(dir_.path() / "Relatorio" / "Operador_12_Cotacao.pdf", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    ::dero::test::TempDir dir_;
    std::uint16_t http_, tcp_;
    // Declared last, so it is destroyed before dir_.
    std::unique_ptr<::dero::test::ChildProcess> server_;
};

std::vector<std::uint8_t> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

// [Size, [bytes]] of a JSON reply.
std::string stream_of(const std::string& reply, std::int64_t& size) {
    // boost::json at() throws when the key or index is missing, so a reply without a result fails
    // the test through an exception.
    const auto result = boost::json::parse(reply).at("result").as_array();
    size = result.at(0).as_int64();
    std::string bytes;
    // Each array element is one byte; for example [2, [7, 9]] gives size 2 and a two-character
    // string.
    for (const auto& b : result.at(1).as_array())
        bytes += static_cast<char>(b.as_int64());
    return bytes;
}

TEST_F(ServedGerarPdf, TheStreamOverHttpAndTcp) {
    ::dero::test::HttpClient client(http_);
    auto r = client.get(kBase + "GerarPDF/C/975001/R/12");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.header("content-type"), "application/octet-stream");
    EXPECT_EQ(r.header("content-length"), std::to_string(r.body.size()));
    // rfind at position 0 can only match a prefix, so this checks that the body starts with the
    // PDF signature.
    EXPECT_EQ(r.body.rfind("%PDF-", 0), 0u);
    EXPECT_EQ(r.body, file());
    const auto contents = ::dero::test::read_pdf(bytes_of(r.body));
    EXPECT_THAT(contents.texts, Contains("975001"));
    EXPECT_THAT(contents.texts, Contains("R$ 30,00"));

    // The same call with json=true must carry the identical file as a JSON byte array.
    r = client.get(kBase + "GerarPDF/C/975001/R/12?json=true");
    ASSERT_EQ(r.status, 200) << r.body;
    std::int64_t size = 0;
    std::string pdf = stream_of(r.body, size);
    EXPECT_EQ(size, static_cast<std::int64_t>(pdf.size()));
    EXPECT_EQ(pdf, file());

    ::dero::test::FramedClient tcp(tcp_);
    // TCP arguments are passed as JSON string literals, hence the embedded quotes.
    const std::string reply = tcp.call(
        ::dero::test::tcp_call_json("GerarPDF", {"\"C\"", "\"975001\"", "\"R\"", "\"12\""}));
    pdf = stream_of(reply, size);
    EXPECT_EQ(size, static_cast<std::int64_t>(pdf.size()));
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);

    // Refusals: 400 with the reason.
    r = client.get(kBase + "GerarPDF/C/975999/R/12");
    EXPECT_EQ(r.status, 400);
    EXPECT_THAT(r.body, HasSubstr("Cotação 975999 não encontrada"));
    // Percent-encoding keeps the slash inside the one path segment, so the refusal comes from the
    // operator check and not from routing.
    r = client.get(kBase + "GerarPDF/C/975001/R/" + ::dero::test::percent_encoded("../12"));
    EXPECT_EQ(r.status, 400);
    EXPECT_THAT(r.body, HasSubstr("Código de operador inválido"));
}

}  // namespace
}  // namespace dero::methods::orders::test
