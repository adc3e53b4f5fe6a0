/*
 * Tests the product-picture list. For each listed picture, the method writes a recompressed copy
 * into Imagem_Mobile/<operator> under the working folder and returns that copy's bytes as base64
 * in FImagem. When a source cannot be read or copied, FImagem is left empty and an error line is
 * logged. The Pictures fixture gives operator 900 a Fotos folder and one product per case. The
 * tests check the count and per-row results, the clearing of the operator's folder, refusal of
 * non-numeric operator codes with no file touched, refreshing of copies whose source changed, and
 * whole pictures for two concurrent sessions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/pictures.hpp"
#include "errors/error_kind.hpp"
#include "media/base64.hpp"
#include "media/recompress.hpp"
#include "methods/catalogue/catalogue_fixture.hpp"

namespace dero::methods::catalogue::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Reads a file whole; a file that cannot be opened yields an empty vector.
Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Operator 900 sells group 900, whose products P1..P9 each have one picture
// (P3 also an older one and a deleted newer one).
class Pictures : public CatalogueDatabase {
  protected:
    // The folder named x.png holds c.jpg, which the list still copies as a JPEG, so a folder's
    // name is not taken for a picture.
    Pictures() {
        run("INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, CD_ESTOQUE) VALUES (900, 'Fotos', 1)");
        run("INSERT INTO GRUPO (CD_GRUPO, DS_GRUPO) VALUES (900, 'Fotos')");
        run("INSERT INTO GRUPO_MOBILE (CD_OPERADOR, CD_GRUPO) VALUES (900, 900)");
        fs::create_directories(pictures_ / "x.png");
        jpeg_ = demo::make_jpeg(200, 150, 7);
        png_ = demo::make_png(60, 40, 8);
        demo::write_file(pictures_ / "a.jpg", jpeg_);
        demo::write_file(pictures_ / "b.png", png_);             // lower-case extension
        demo::write_file(pictures_ / "x.png" / "c.jpg", jpeg_);  // a JPEG in a folder "x.png"
        // corrupt.jpg is a few bytes that are no whole picture, and truncated.jpg is the first
        // half of a valid JPEG; each must give an error row while the other rows go on.
        demo::write_file(pictures_ / "corrupt.jpg", Bytes{0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3});
        demo::write_file(pictures_ / "truncated.jpg",
                         Bytes(jpeg_.begin(), jpeg_.begin() + jpeg_.size() / 2));
        demo::write_file(pictures_ / "old.jpg", jpeg_);
        // product, stored path (a relative Windows path is taken from the
        // working folder), to mobile
        product("P1", "Fotos\\a.jpg");
        product("P2", "Fotos/b.png");
        // An absolute path is used as it stands.
        product("P3", (pictures_ / "x.png" / "c.jpg").string());
        product("P4", "Fotos\\corrupt.jpg");
        product("P5", "Fotos\\missing.jpg");
        product("P6", "Fotos\\truncated.jpg");
        product("P7", "Fotos\\a.jpg\\.");  // names a file, but "." cannot name its copy
        product("P8", {});                 // no picture: neither counted nor listed
        // Not sent to mobile: neither counted nor listed, so the count is 7 (P1 to P7).
        product("P9", "Fotos\\a.jpg", "N");
        // P3's row uses c.jpg under NREG 900013, rather than old.jpg under the lower 900001 or the
        // deleted row under 900099.
        picture(900001, "P3", "Fotos\\old.jpg", "N");
        picture(900099, "P3", "Fotos\\old.jpg", "S");  // deleted
    }
    // Puts the product in group 900 with stock 1 at location 1. Pictures take NREG 900011, 900012
    // and so on in call order, so P8, having none, takes no number.
    void product(const std::string& code, const std::optional<std::string>& path,
                 const char* mobile = "S") {
        run("INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, CD_GRUPO, AO_ENVIA_MOBILE)"
            " VALUES (:C, 'Foto', 900, :M)",
            {{"C", code}, {"M", mobile}});
        run("INSERT INTO PRODUTO_ESTOQUE (CD_PRODUTO, CD_ESTOQUE, QTD_ESTOQUE) VALUES (:C, 1, 1)",
            {{"C", code}});
        if (path)
            picture(900010 + ++nreg_, code, *path, "N");
    }
    void picture(int nreg, const std::string& code, const std::string& path, const char* deleted) {
        run("INSERT INTO IMAGEM_PRODUTO (NREG, CD_PRODUTO, CD_IMAGEM, AO_EXCLUIDA) VALUES (:N, :C,"
            " :I, :D)",
            {{"N", nreg}, {"C", code}, {"I", path}, {"D", deleted}});
    }
    fs::path working() const { return context().working_folder; }
    // Folder where the method writes operator 900's copies.
    fs::path copies() const { return working() / "Imagem_Mobile" / "900"; }

    // Initialised after the base class is built, so context() is ready when the path is formed.
    const fs::path pictures_ = context().working_folder / "Fotos";
    Bytes jpeg_, png_;
    int nreg_ = 0;
};

TEST_F(Pictures, EachRowCarriesItsRecompressedCopyOrItsErrorAndTheRestGoOn) {
    // A count call answers one row carrying FQtd_Imagem, with an empty FImagem.
    const auto count = GetListaImagem_Produto(module(), "900", "T", 0, 0);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->FListaImagem_Produto.at(0).FQtd_Imagem, "7");
    EXPECT_EQ(count->FListaImagem_Produto.at(0).FImagem, "");

    clear_log();
    const auto list = GetListaImagem_Produto(module(), "900", "I", 1, 7);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->FListaImagem_Produto.size(), 7u);
    const auto& rows = list->FListaImagem_Produto;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].FCd_Produto, "P" + std::to_string(i + 1));
        // FLinha numbers the rows from 1 within the window.
        EXPECT_EQ(rows[i].FLinha, std::to_string(i + 1));
        EXPECT_EQ(rows[i].FQtd_Imagem, "");
    }

    // The JPEGs: re-encoded, same size, FImagem is the copy's bytes.
    for (const auto& [row, name] : {std::pair{0, "a.jpg"}, std::pair{2, "c.jpg"}}) {
        SCOPED_TRACE(name);
        const Bytes copy = read_file(copies() / name);
        EXPECT_EQ(media::picture_kind(copy), media::PictureKind::Jpeg);
        // A JPEG copy is smaller than its source and equals recompress_picture of the source with
        // 30.
        EXPECT_LT(copy.size(), jpeg_.size());
        EXPECT_EQ(rows[row].FImagem, media::base64_encode(copy));
        EXPECT_EQ(copy, media::recompress_picture(jpeg_, 30));
    }
    // The PNG: written again.
    const Bytes png_copy = read_file(copies() / "b.png");
    EXPECT_EQ(media::picture_kind(png_copy), media::PictureKind::Png);
    EXPECT_EQ(rows[1].FImagem, media::base64_encode(png_copy));
    // Corrupt, missing, truncated, no file name: empty.
    for (int r : {3, 4, 5, 6})
        EXPECT_EQ(rows[r].FImagem, "") << r;

    const auto lines = log_lines();
    std::vector<std::string> errors;
    for (const auto& line : lines) {
        // Each error line is cut at " - ", so only the label and the path are compared.
        if (line.starts_with("Erro na imagem: "))
            errors.push_back(line.substr(0, line.find(" - ")));
    }
    // missing.jpg logs no such line; only the three files that exist but cannot be read or named
    // for a copy do.
    EXPECT_EQ(errors, (std::vector<std::string>{"Erro na imagem: Fotos\\corrupt.jpg",
                                                "Erro na imagem: Fotos\\truncated.jpg",
                                                "Erro na imagem: Fotos\\a.jpg\\."}));
    ASSERT_GE(lines.size(), 2u);
    // The first log line is P1's row line, with its stored path as written.
    EXPECT_EQ(lines[0], "1 - Obtendo imagem: Fotos\\a.jpg do produto: P1");
}

// A count call deletes the files in the operator's folder, removing the symlink itself rather than
// its target, and leaves subfolders and their files.
TEST_F(Pictures, TheOperatorsFolderIsEmptiedOfFilesAndLinksAreReplacedNotFollowed) {
    fs::create_directories(copies() / "sub");
    demo::write_file(copies() / "stale.jpg", Bytes{1});
    demo::write_file(copies() / "sub" / "kept.jpg", Bytes{2});
    demo::write_file(working() / "outside.jpg", Bytes{3});
    fs::create_symlink(working() / "outside.jpg", copies() / "a.jpg");

    GetListaImagem_Produto(module(), "900", "T", 0, 0);
    EXPECT_FALSE(fs::exists(copies() / "stale.jpg"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(copies() / "a.jpg")));
    EXPECT_TRUE(fs::exists(copies() / "sub" / "kept.jpg"));

    // A window call that finds a symlink at a copy's name replaces it with a regular file, and the
    // file outside keeps its one byte.
    fs::create_symlink(working() / "outside.jpg", copies() / "a.jpg");
    GetListaImagem_Produto(module(), "900", "I", 1, 1);
    EXPECT_FALSE(fs::is_symlink(copies() / "a.jpg"));
    EXPECT_EQ(read_file(working() / "outside.jpg"), Bytes{3});
    EXPECT_EQ(media::picture_kind(read_file(copies() / "a.jpg")), media::PictureKind::Jpeg);
}

// Codes that are not plain decimal numbers throw BadArgument for each type. Among them are the
// empty code, dots, path separators, spaces, a newline and a sign. The file in Imagem_Mobile, the
// database and the sources must all still exist afterwards.
TEST_F(Pictures, HostileOperatorCodesTouchNoFile) {
    fs::create_directories(working() / "Imagem_Mobile");
    demo::write_file(working() / "Imagem_Mobile" / "keep.jpg", Bytes{1});
    const std::vector<fs::path> kept = {working() / "Imagem_Mobile" / "keep.jpg",
                                        working() / "demo.db", pictures_ / "a.jpg"};
    for (const char* code :
         {"", ".", "..", "../..", "900/..", "900\\..", " 900", "900 ", "9\n00", "+900"}) {
        for (const char* tipo : {"T", "I", ""}) {
            SCOPED_TRACE(std::string("'") + code + "' " + tipo);
            try {
                GetListaImagem_Produto(module(), code, tipo, 1, 10);
                ADD_FAILURE() << "accepted";
            } catch (const Error& e) {
                EXPECT_EQ(e.kind(), ErrorKind::BadArgument);
            }
            for (const auto& file : kept)
                EXPECT_TRUE(fs::exists(file)) << file;
        }
    }
}

// Two calls on an unchanged source return the same picture. After the source is rewritten, the
// copy is redone from the new bytes.
TEST_F(Pictures, ACopyFollowsItsSourceWhenTheSourceChanges) {
    const auto first = GetListaImagem_Produto(module(), "900", "I", 1, 1);
    const auto again = GetListaImagem_Produto(module(), "900", "I", 1, 1);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(again->FListaImagem_Produto[0].FImagem, first->FListaImagem_Produto[0].FImagem);

    const Bytes other = demo::make_jpeg(100, 80, 99);
    demo::write_file(pictures_ / "a.jpg", other);
    // The modification time is pushed 5 seconds forward, so it differs from the time recorded when
    // the copy was made.
    fs::last_write_time(pictures_ / "a.jpg",
                        fs::last_write_time(pictures_ / "a.jpg") + std::chrono::seconds(5));
    const auto changed = GetListaImagem_Produto(module(), "900", "I", 1, 1);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->FListaImagem_Produto[0].FImagem,
              media::base64_encode(media::recompress_picture(other, 30)));
}

// Two ServerModule sessions on one context call the same window 8 times each in parallel. Every
// answer, and the final copy, must be the whole recompressed picture.
TEST_F(Pictures, TwoSessionsOfOneOperatorBothGetWholePictures) {
    const std::string expected = media::base64_encode(media::recompress_picture(jpeg_, 30));
    server::session::ServerModule other(context());
    auto calls = [&](server::session::ServerModule& m, std::vector<std::string>& seen) {
        for (int i = 0; i < 8; ++i) {
            const auto list = GetListaImagem_Produto(m, "900", "I", 1, 3);
            seen.push_back(list ? list->FListaImagem_Produto.at(0).FImagem : "none");
        }
    };
    std::vector<std::string> a, b;
    std::thread t([&] { calls(other, b); });
    calls(module(), a);
    t.join();
    for (const auto& seen : {a, b}) {
        for (const auto& image : seen)
            EXPECT_EQ(image, expected);
    }
    EXPECT_EQ(read_file(copies() / "a.jpg"), *media::base64_decode(expected));
}

}  // namespace
}  // namespace dero::methods::catalogue::test
