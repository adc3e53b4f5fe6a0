// The picture list through the real server: dero-mobile serve on a demo
// folder, called over HTTP as a handheld does.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>

#include "media/base64.hpp"
#include "media/recompress.hpp"
#include "support/net_client.hpp"
#include "support/served_demo.hpp"

namespace dero::methods::catalogue::test {
namespace {

namespace fs = std::filesystem;
// REST prefix to which each call appends the method name and its slash-separated arguments.
const std::string kBase = "/datasnap/rest/TServerMethods1/";

TEST(ServedCatalogue, PicturesCountThenWindowAndAHostileOperatorRefused) {
    ::dero::test::ServedDemo served;
    ::dero::test::HttpClient client(served.http());
    // Kind "T" with window 0 to 0 asks only for the count, returned in FQtd_Imagem of the first
    // element.
    auto r = client.get(kBase + "GetJSONListaImagem_Produto/1/T/0/0");
    ASSERT_EQ(r.status, 200) << r.body;
    const auto count = boost::json::parse(r.body).at("result").at(0);
    const auto total = std::stoll(std::string(count.at("fields")
                                                  .at("FListaImagem_Produto")
                                                  .at(0)
                                                  .at("fields")
                                                  .at("FQtd_Imagem")
                                                  .as_string()));
    // More than two pictures, so the window of rows 1 to 3 below must come back full.
    ASSERT_GT(total, 2);

    r = client.get(kBase + "GetJSONListaImagem_Produto/1/I/1/3");
    ASSERT_EQ(r.status, 200) << r.body;
    const auto rows =
        boost::json::parse(r.body).at("result").at(0).at("fields").at("FListaImagem_Produto");
    ASSERT_EQ(rows.as_array().size(), 3u);
    for (const auto& row : rows.as_array()) {
        // Every row's FImagem must be valid Base64 and decode to a recognised picture kind.
        const auto bytes = media::base64_decode(row.at("fields").at("FImagem").as_string());
        ASSERT_TRUE(bytes);
        EXPECT_NE(media::picture_kind(*bytes), media::PictureKind::Unknown);
    }
    std::size_t copies = 0;
    // Serving pictures leaves at least one file under Imagem_Mobile/1 of the served folder.
    for (const auto& entry : fs::directory_iterator(served.dir() / "Imagem_Mobile" / "1"))
        copies += entry.is_regular_file() ? 1 : 0;
    EXPECT_GE(copies, 1u);

    // A ".." argument, plain or percent-encoded, must be refused with 400.
    r = client.get(kBase + "GetJSONListaImagem_Produto/../T/0/0");
    EXPECT_EQ(r.status, 400) << r.body;
    r = client.get(kBase + "GetJSONListaImagem_Produto/%2E%2E/T/0/0");
    EXPECT_EQ(r.status, 400) << r.body;
    // After the refusals, the database and the picture folder are still in place.
    EXPECT_TRUE(fs::exists(served.dir() / "demo.db"));
    EXPECT_TRUE(fs::exists(served.dir() / "Imagem_Mobile" / "1"));
}

}  // namespace
}  // namespace dero::methods::catalogue::test
