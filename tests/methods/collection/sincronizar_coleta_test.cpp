// SincronizarColeta over HTTP: collection 801 with recyclable items 8021 and
// 8022, collection 802 with residue items 8011 and 8012, both unchecked.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "methods/collection/collection.hpp"
#include "methods/collection/over_http.hpp"
#include "transfer/json_writer.hpp"
#include "transfer/utColetaConferido.hpp"

namespace dero::methods::collection::test {
namespace {

namespace fs = std::filesystem;
using methods::test::OverHttp;
using transfer::TColetaConferido;
using transfer::TListaColetaConferido;

// Whole reply bodies for a method that returns a boolean.
constexpr const char* kTrue = R"({"result":[true]})";
constexpr const char* kFalse = R"({"result":[false]})";

// "JPEG1" and "JPEG2" in Base64.
constexpr const char* kPhoto1 = "SlBFRzE=";
constexpr const char* kPhoto2 = "SlBFRzI=";

// Two open collections with unchecked items: 801 for a recyclable check and 802 for a residue
// check.
class CollectionUpload : public OverHttp {
  protected:
    CollectionUpload() {
        for (const char* sql : {
                 "INSERT INTO COLETA (CD_COLETA, CD_CLIENTE, ID, STATUS, CONFERE_PESO_NOTA) "
                 "SELECT 801, 2, 1, 'A', 'N' FROM DUAL UNION ALL "
                 "SELECT 802, 2, 1, 'A', 'N' FROM DUAL",
                 "INSERT INTO ITEM_COLETA_RECICLADO (CD_ITEM_COLETA_RECICLADO, CD_COLETA, "
                 "CD_PRODUTO, PESO) SELECT 8021, 801, 'X', 1 FROM DUAL UNION ALL "
                 "SELECT 8022, 801, 'X', 1 FROM DUAL",
                 "INSERT INTO ITEM_COLETA_RESIDUO (CD_ITEM_COLETA_RESIDUO, CD_COLETA, CD_RESIDUO, "
                 "PESO) SELECT 8011, 802, 1, 1 FROM DUAL UNION ALL "
                 "SELECT 8012, 802, 1, 1 FROM DUAL",
             })
            run(sql);
        // Photo folder as the database names it. Stored paths and written files are compared
        // against it.
        base_ = column("SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM_PRODUTO'").at(0);
        serve(bind_collection_methods);
    }

    // A recyclable check of 801 and a residue check of 802, each also
    // carrying the other kind's notes.
    static TListaColetaConferido both() {
        TColetaConferido r;
        r.FCd_Coleta = "801";
        r.FTipo = "R";
        r.FConfere_Peso_Nota = "S";
        // Only 8021 is marked checked, so 8022 keeps its null status.
        r.FItemColetaConferido = {{"8021", "C"}};
        r.FItemColetaRecClass = {{"8021", "1"}};
        r.FColetaObservacaoReciclado = {{.FObservacao = "amassado",
                                         .FDt_Observacao = "10/12/2026 08:30:00",
                                         .FCd_Operador = "1",
                                         .FCd_Produto = "",
                                         .FCd_Coleta_Nota_Classificacao = "1",
                                         .FCd_Item_Coleta_Reciclado = "8021"}};
        // A residue note inside a recyclable check. No OBSRES row for 801 is expected, so it is
        // dropped.
        r.FColetaObservacaoResiduo = {{"ignorada", "10/12/2026 08:30:00", "1", "801"}};
        r.FFotoColetaConferido = {{"10/12/2026 08:31:00", kPhoto1, "8021"},
                                  {"10/12/2026 08:32:00", kPhoto2, "8022"}};
        TColetaConferido s;
        s.FCd_Coleta = "802";
        s.FTipo = "S";
        // The "S" here is not stored: 802 keeps CONFERE_PESO_NOTA 'N', because only the recyclable
        // check writes it.
        s.FConfere_Peso_Nota = "S";
        s.FItemColetaConferido = {{"8011", "C"}};
        // Classification of a recyclable item carried in the residue check; it is still written,
        // as CLASS 8022 2.
        s.FItemColetaRecClass = {{"8022", "2"}};
        s.FColetaObservacaoResiduo = {{"úmido", "10/12/2026 09:00:00", "1", ""}};
        // Recyclable note in the residue check; only 801's "amassado" note is expected.
        s.FColetaObservacaoReciclado = {{.FObservacao = "ignorada",
                                         .FDt_Observacao = "10/12/2026 09:00:00",
                                         .FCd_Operador = "1",
                                         .FCd_Produto = "",
                                         .FCd_Coleta_Nota_Classificacao = "1",
                                         .FCd_Item_Coleta_Reciclado = "8021"}};
        // Both residue photos go to the collection folder 802\S\. The empty item is stored as null
        // and shows as "-" in written().
        s.FFotoColetaConferido = {{"10/12/2026 09:01:00", kPhoto1, "8011"},
                                  {"10/12/2026 09:02:00", kPhoto2, ""}};
        return {{r, s}};
    }

    ::dero::test::HttpResponse upload(const TListaColetaConferido& list) {
        return post("SincronizarColeta", transfer::to_json(list));
    }

    // Every row the uploads write, as text.
    std::vector<std::string> written() {
        std::vector<std::string> all;
        for (const char* sql : {
                 "SELECT 'COLETA ' || CD_COLETA || ' ' || CONFERE_PESO_NOTA FROM COLETA "
                 "WHERE CD_COLETA IN (801, 802) ORDER BY 1",
                 "SELECT 'REC ' || CD_ITEM_COLETA_RECICLADO || ' ' || STATUS_MOBILE "
                 "FROM ITEM_COLETA_RECICLADO WHERE CD_COLETA = 801 ORDER BY 1",
                 "SELECT 'RES ' || CD_ITEM_COLETA_RESIDUO || ' ' || STATUS_MOBILE "
                 "FROM ITEM_COLETA_RESIDUO WHERE CD_COLETA = 802 ORDER BY 1",
                 "SELECT 'CLASS ' || CD_ITEM_COLETA_RECICLADO || ' ' || "
                 "CD_COLETA_TIPO_CLASSIFICACAO FROM ITEM_COLETA_REC_CLASSIFICACAO "
                 "WHERE CD_ITEM_COLETA_RECICLADO IN (8021, 8022) ORDER BY 1",
                 "SELECT 'OBSREC ' || CD_ITEM_COLETA_RECICLADO || ' ' || "
                 "CD_COLETA_NOTA_CLASSIFICACAO "
                 "|| ' ' || OBSERVACAO || ' ' || TO_CHAR(DT_OBSERVACAO, 'DD/MM/YYYY HH24:MI:SS') "
                 "FROM COLETA_OBSERVACAO_RECICLADO WHERE CD_ITEM_COLETA_RECICLADO IN (8021, 8022) "
                 "ORDER BY 1",
                 "SELECT 'OBSRES ' || CD_COLETA || ' ' || OBSERVACAO || ' ' || CD_OPERADOR "
                 "FROM COLETA_OBSERVACAO_RESIDUO WHERE CD_COLETA IN (801, 802) ORDER BY 1",
                 "SELECT 'FOTO ' || CD_COLETA || ' ' || NVL(TO_CHAR(CD_ITEM_COLETA_RECICLADO), "
                 "'-') "
                 "|| ' ' || TO_CHAR(DT_FOTO, 'HH24:MI') FROM COLETA_FOTO "
                 "WHERE CD_COLETA IN (801, 802) ORDER BY 1",
             }) {
            const auto rows = column(sql);
            all.insert(all.end(), rows.begin(), rows.end());
        }
        std::sort(all.begin(), all.end());
        return all;
    }

    // The files below the collections' photo folder, relative to it.
    std::vector<std::string> files() {
        std::vector<std::string> found;
        // Files are listed relative to base_/Coletas with forward slashes. A folder that does not
        // exist yields an empty list.
        const fs::path root = fs::path(base_) / "Coletas";
        if (!fs::exists(root))
            return found;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                found.push_back(fs::relative(entry.path(), root).generic_string());
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string base_;
};

// Reads the whole file in binary so photo bytes are compared exactly.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(CollectionUpload, RecyclableAndResidueChecksSideBySide) {
    clear_log();
    EXPECT_EQ(upload(both()).body, kTrue);
    std::vector<std::string> expected = {
        "COLETA 801 S",
        "COLETA 802 N",  // the weight only for a recyclable check
        "REC 8021 C",
        "REC 8022 ",  // recyclable statuses
        "RES 8011 C",
        "RES 8012 ",  // residue statuses
        "CLASS 8021 1",
        "CLASS 8022 2",                                // classifications of both checks
        "OBSREC 8021 1 amassado 10/12/2026 08:30:00",  // each kind's own notes
        "OBSRES 802 úmido 1",
        "FOTO 801 8021 08:31",
        "FOTO 801 8022 08:32",  // photos
        "FOTO 802 - 09:02",
        "FOTO 802 8011 09:01"};
    // Sorted like written() so that only the contents are compared.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written(), expected);

    // One folder per recyclable item, one per residue collection; the
    // stored path is the whole one, as the suite writes folders.
    const auto photos = db().query(
        "SELECT CD_COLETA_FOTO, ARQUIVO_FOTO FROM COLETA_FOTO "
        "WHERE CD_COLETA IN (801, 802) ORDER BY CD_COLETA_FOTO");
    ASSERT_EQ(photos.size(), 4u);
    const std::vector<std::string> folders = {"801\\R\\8021\\", "801\\R\\8022\\", "802\\S\\",
                                              "802\\S\\"};
    std::vector<std::string> expected_files;
    std::vector<std::string> photo_lines;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string name = "Imagem_" + photos.text(i, "CD_COLETA_FOTO") + ".jpg";
        // The stored path is base_, "\Coletas\", the folder and "Imagem_<key>.jpg", all with
        // backslashes.
        EXPECT_EQ(photos.text(i, "ARQUIVO_FOTO"), base_ + "\\Coletas\\" + folders[i] + name);
        std::string relative = folders[i] + name;
        // Backslashes are turned into slashes to match files() and to open the file on disk.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        expected_files.push_back(relative);
        // Odd indices carry kPhoto2, since each collection lists that photo second.
        EXPECT_EQ(read_file(fs::path(base_) / "Coletas" / relative), i % 2 ? "JPEG2" : "JPEG1");
        // The logged path is base_ with "\Coletas\" and the file name only, without the collection
        // folder.
        photo_lines.push_back("Gravando foto da coleta: " + std::string(i < 2 ? "801" : "802") +
                              " - Foto: " + base_ + "\\Coletas\\" + name);
    }
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(files(), expected_files);
    const auto lines = log_lines();
    EXPECT_EQ(lines.front(), "Criando variáveis para receber conferência das coletas...");
    std::vector<std::string> logged_photos;
    for (const auto& line : lines)
        if (line.rfind("Gravando foto", 0) == 0)
            logged_photos.push_back(line);
    EXPECT_EQ(logged_photos, photo_lines);
    // The last commit names 802, the last collection in the list.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"Commit - Coleta 802 processada com êxito !",
                                        "Processo Finalizado.", "----------------------------"}));
}

// A failure anywhere, down to the last statement of the last collection,
// leaves neither rows nor files; a client value that would name a folder
// outside its own is refused before anything is written.
TEST_F(CollectionUpload, FailuresLeaveNothing) {
    // Each case spoils one field of both() and gives a piece of text the error line must contain.
    struct Case {
        std::string name;
        std::function<void(TListaColetaConferido&)> spoil;
        std::string logged;  // part of the error line
    };
    const std::vector<Case> cases = {
        {"bad date of the last photo",
         [](auto& l) {
             // The last photo of the last collection, so a failure this late must also undo
             // everything 801 already wrote.
             l.FListaColetaConferido[1].FFotoColetaConferido[1].FDt_Foto = "31/02/2026";
         },
         "Erro: "},
        {"photo not Base64",
         [](auto& l) { l.FListaColetaConferido[1].FFotoColetaConferido[0].FFoto = "@@@"; },
         "Base64"},
        {"collection with a separator",
         [](auto& l) { l.FListaColetaConferido[1].FCd_Coleta = "../802"; }, "FCd_Coleta"},
        {"kind with a separator", [](auto& l) { l.FListaColetaConferido[0].FTipo = "R/x"; },
         "FTipo"},
        {"item going up",
         [](auto& l) {
             l.FListaColetaConferido[0].FFotoColetaConferido[1].FCd_Item_Coleta_Reciclado = "..";
         },
         "FCd_Item_Coleta_Reciclado"},
        {"item with a backslash",
         [](auto& l) {
             l.FListaColetaConferido[0].FFotoColetaConferido[0].FCd_Item_Coleta_Reciclado =
                 "8021\\..\\..";
         },
         "FCd_Item_Coleta_Reciclado"},
    };
    // Taken once. Every case must leave the rows exactly as they were before any upload.
    const auto before = written();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = both();
        c.spoil(list);
        clear_log();
        EXPECT_EQ(upload(list).body, kFalse);
        EXPECT_EQ(written(), before);
        // The fixture starts with no photo files, so any file here would come from a failed
        // upload.
        EXPECT_TRUE(files().empty());
        const auto lines = log_lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back(), "----------------------------");
        // The error is the line just before the closing separator.
        EXPECT_NE(lines[lines.size() - 2].find(c.logged), std::string::npos)
            << lines[lines.size() - 2];
    }
}

TEST_F(CollectionUpload, PhotosNeedTheFolderParameter) {
    // With the photo folder parameter null, an upload with photos is refused as a whole.
    run("UPDATE PARAMETRO SET VALOR = NULL WHERE CHAVE = 'CAMINHO_IMAGEM_PRODUTO'");
    const auto before = written();
    clear_log();
    EXPECT_EQ(upload(both()).body, kFalse);
    EXPECT_EQ(written(), before);
    const auto lines = log_lines();
    EXPECT_NE(lines.at(lines.size() - 2).find("CAMINHO_IMAGEM_PRODUTO"), std::string::npos);

    // Without photos the parameter is not needed.
    auto list = both();
    for (auto& c : list.FListaColetaConferido)
        c.FFotoColetaConferido.clear();
    EXPECT_EQ(upload(list).body, kTrue);
    // The six seeded rows become ten: two CLASS rows, one OBSREC row and one OBSRES row are added.
    // Collection and item rows change in place.
    EXPECT_EQ(written().size(), before.size() + 4);
}

TEST_F(CollectionUpload, EmptyNullAndUnreadable) {
    clear_log();
    // An empty list succeeds, and its commit line names no collection.
    EXPECT_EQ(upload({}).body, kTrue);
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{"Criando variáveis para receber conferência das coletas...",
                                        "Commit - Coleta processada com êxito !",
                                        "Processo Finalizado.", "----------------------------"}));
    clear_log();
    // A JSON null returns false after two lines, with no closing lines.
    EXPECT_EQ(post("SincronizarColeta", "null").body, kFalse);
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{"Criando variáveis para receber conferência das coletas...",
                                        "Lista Coleta conferido não associada!"}));
    // An unknown object type is refused at the HTTP level with 400, not with a false result.
    const auto r = post("SincronizarColeta", R"({"type":"x.Y","id":1,"fields":{}})");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, R"({"error":"Operation aborted"})");
}

}  // namespace
}  // namespace dero::methods::collection::test
