// RemoveArquivo from a remote client: only a folder of picture copies may be
// emptied; every other path is refused and touches nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/net_client.hpp"
#include "support/served_demo.hpp"

namespace dero::test {
namespace {

namespace fs = std::filesystem;

const std::string kBase = "/datasnap/rest/TServerMethods1/";

std::string tcp_request(std::string_view path) {
    return tcp_call_json("RemoveArquivo", {json_quoted(path)});
}

// The files under `dir`, relative to it.
std::set<std::string> files_under(const fs::path& dir) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_directory())
            files.insert(fs::relative(e.path(), dir).string());
    return files;
}

class RemoteRemoveArquivo : public ::testing::Test {
  protected:
    RemoteRemoveArquivo() : http_(demo_.http()), tcp_(demo_.tcp()) {
        // A database call, so that the session's connection holds the
        // database's -wal and -shm files open.
        auto r = http_.get(kBase + "Checa_Parametro/CAMINHO_IMAGEM_PRODUTO/false/null");
        EXPECT_EQ(r.status, 200) << r.body;
        session_ = {{"Pragma", "dssession=" + r.session_id()}};
        const auto& dir = demo_.dir();
        fs::create_directories(dir / "Imagem_Mobile/1/sub");
        fs::create_directories(dir / "Imagem_Mobile/2");
        std::ofstream(dir / "Imagem_Mobile/raiz.jpg") << "r";
        std::ofstream(dir / "Imagem_Mobile/2/c.jpg") << "c";
        fs::create_directory_symlink(dir, dir / "Imagem_Mobile/trabalho");
        fs::create_directory_symlink(dir / "Imagens/Produtos", dir / "Imagem_Mobile/produtos");
        fs::create_directory_symlink(dir / "Imagem_Mobile/1", dir / "atalho");
        fill_operator_folder();
    }

    void fill_operator_folder() {
        const auto& dir = demo_.dir();
        std::ofstream(dir / "Imagem_Mobile/1/a.jpg") << "a";
        std::ofstream(dir / "Imagem_Mobile/1/b.png") << "b";
        std::ofstream(dir / "Imagem_Mobile/1/sub/c.jpg") << "c";
    }

    ServedDemo demo_;
    HttpClient http_;
    FramedClient tcp_;
    std::map<std::string, std::string> session_;
};

TEST_F(RemoteRemoveArquivo, RefusesEveryFolderButAPictureCopyFolder) {
    const auto& dir = demo_.dir();
    const auto before = files_under(dir);
    for (const char* must :
         {"Zozuzuz32.dll", "demo.db", "demo.db-wal", "demo.db-shm", "demo.db.sequences"})
        ASSERT_TRUE(before.count(must)) << must;
    ASSERT_FALSE(fs::is_empty(dir / "LOG"));
    ASSERT_FALSE(fs::is_empty(dir / "Imagens/Produtos"));

    const std::string hostile[] = {
        ".",
        "",
        "./",
        "..",
        "/",
        "Imagens/..",
        dir.string(),
        dir.string() + "/",
        "%2E",  // over TCP literally; over HTTP decoded from %252E
        "LOG",
        "Imagens/Produtos",
        (dir / "Imagens/Produtos").string(),
        "Imagem_Mobile",  // the root itself, not a folder inside it
        "Imagem_Mobile/",
        "Imagem_Mobile/.",
        "Imagem_Mobile/..",
        "Imagem_Mobile/1/../..",
        "Imagem_Mobile/../LOG",
        "Imagem_Mobile/trabalho",  // links out of the root
        "Imagem_Mobile/trabalho/LOG",
        "Imagem_Mobile/produtos",
        "Imagem_Mobile/nada/../../Imagens/Produtos",
        "atalho/..",
        "Imagem_Mobile\\1",
    };
    for (const auto& path : hostile) {
        SCOPED_TRACE("'" + path + "'");
        auto r = http_.get(kBase + "RemoveArquivo/" + percent_encoded(path) + "/", session_);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_NE(r.body.find("Imagem_Mobile"), std::string::npos) << r.body;
        EXPECT_EQ(tcp_.call(tcp_request(path)).rfind("{\"error\":", 0), 0u);
        // POST with the value as the body.
        r = http_.request("POST", kBase + "RemoveArquivo", json_quoted(path), session_);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(files_under(dir), before);
    }

    // The sessions still work on the same database.
    auto r = http_.get(kBase + "Checa_Parametro/CAMINHO_IMAGEM_PRODUTO/false/null", session_);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_NE(r.body.find("Imagens/Produtos"), std::string::npos) << r.body;
}

TEST_F(RemoteRemoveArquivo, EmptiesAFolderInsideThePictureCopies) {
    const auto& dir = demo_.dir();
    auto emptied = [&] {
        return !fs::exists(dir / "Imagem_Mobile/1/a.jpg") &&
               !fs::exists(dir / "Imagem_Mobile/1/b.png") &&
               fs::exists(dir / "Imagem_Mobile/1/sub/c.jpg");  // sub-folders are not entered
    };
    auto r = http_.get(kBase + "RemoveArquivo/Imagem_Mobile%2F1", session_);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body, R"({"result":[]})");
    EXPECT_TRUE(emptied());

    fill_operator_folder();
    EXPECT_EQ(tcp_.call(tcp_request((dir / "Imagem_Mobile/1").string())), R"({"result":[]})");
    EXPECT_TRUE(emptied());

    // Through a link that ends inside the root, and with ".." that stays in it.
    fill_operator_folder();
    EXPECT_EQ(http_.get(kBase + "RemoveArquivo/atalho", session_).status, 200);
    EXPECT_TRUE(emptied());
    fill_operator_folder();
    EXPECT_EQ(http_.get(kBase + "RemoveArquivo/Imagem_Mobile%2F2%2F..%2F1%2F", session_).status,
              200);
    EXPECT_TRUE(emptied());

    // A missing operator folder: nothing to do.
    EXPECT_EQ(http_.get(kBase + "RemoveArquivo/Imagem_Mobile%2F99", session_).status, 200);
    EXPECT_TRUE(fs::exists(dir / "Imagem_Mobile/raiz.jpg"));
    EXPECT_TRUE(fs::exists(dir / "Imagem_Mobile/2/c.jpg"));
}

}  // namespace
}  // namespace dero::test
