// The collection and inventory methods in the real server (dero-mobile serve
// on a demo folder): published under their names, photos written below the
// folder the served database names.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <boost/json.hpp>

#include "support/net_client.hpp"
#include "support/served_demo.hpp"

namespace dero::methods::collection::test {
namespace {

namespace fs = std::filesystem;

const std::string kBase = "/datasnap/rest/TServerMethods1/";

TEST(ServedCollectionAndInventory, ListsScansAndAPhotoOfACheck) {
    ::dero::test::ServedDemo demo;
    ::dero::test::HttpClient client(demo.http());

    // The demo's inventories 1 and 2 are open with items.
    auto r = client.get(kBase + "GetJSONListaInventario/x/1/T/0/0");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_NE(r.body.find(R"("FQtd_Registro":"2")"), std::string::npos) << r.body;
    r = client.get(kBase + "AtualizaProdutoInventario/1/1/x/3");
    EXPECT_EQ(r.body, R"({"result":[true]})");
    r = client.get(kBase + "GetJSONListaColeta/x/1/S/T/0/0");
    EXPECT_EQ(r.status, 200) << r.body;

    // A residue check of collection 1 with one photo ("JPEG1").
    const std::string check =
        R"({"type":"utColetaConferido.TListaColetaConferido","id":1,"fields":{)"
        R"("FListaColetaConferido":[{"type":"utColetaConferido.TColetaConferido","id":2,)"
        R"("fields":{"FCd_Coleta":"1","FTipo":"S","FConfere_Peso_Nota":"N",)"
        R"("FFotoColetaConferido":[{"type":"utColetaConferido.TFotoColetaConferido","id":3,)"
        R"("fields":{"FDt_Foto":"10/12/2026 10:00:00","FFoto":"SlBFRzE=",)"
        R"("FCd_Item_Coleta_Reciclado":""}}]}}]}})";
    r = client.request("POST", kBase + "SincronizarColeta", check);
    EXPECT_EQ(r.body, R"({"result":[true]})");
    std::size_t photos = 0;
    const fs::path folder = demo.dir() / "Imagens" / "Produtos" / "Coletas" / "1" / "S";
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            photos += entry.path().filename().string().rfind("Imagem_", 0) == 0;
    EXPECT_EQ(photos, 1u);
}

}  // namespace
}  // namespace dero::methods::collection::test
