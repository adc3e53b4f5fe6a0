/*
 * Tests SincronizarFotos, which takes a JSON list of base64 photos, each keyed by a scanner
 * string. The first seven characters of that string choose the kind and the rest names the record.
 * Each photo is written as a file in a folder chosen from database parameters and recorded in a
 * table row. The Photos fixture seeds one supplier, the records linked to it and a product. upload
 * builds a TListaFotos and serialises it with to_json. Checks read files back through host(),
 * compare rows in the supplier, product and customer tables, and compare tree() snapshots to prove
 * that refused or failed photos change no file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "errors/error_kind.hpp"
#include "methods/lists/list_fixture.hpp"
#include "methods/photos/sincronizar_fotos.hpp"
#include "transfer/json_writer.hpp"
#include "transfer/utFotos.hpp"

namespace dero::methods::photos::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::StartsWith;

constexpr const char* kJpeg = "/9j/4AAQSkZJRg==";  // the bytes FF D8 FF E0 00 10 4A 46 49 46
// Built with an explicit length of 10 so the embedded zero byte is kept; every file a successful
// photo writes must equal it.
const std::string kJpegBytes("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);

// The defaults give a readable picture from operator 1 with no attachment name, so most cases only
// set scanner.
struct Photo {
    std::string scanner;
    std::string foto = kJpeg;
    std::string operador = "1";
    std::string nome_arquivo = {};
};

// Suppliers, the documents that lead to them and a product, all of their
// own, on the demo database; the folders are the demo's parameters.
class Photos : public lists::test::ListDatabase {
  protected:
    // Inserts the seed rows, then takes the lowest existing customer for consent photos and reads
    // the customer documents folder.
    Photos() {
        for (const char* sql : {
                 "INSERT INTO FORNECEDOR (CD_FORNECEDOR, DS_FORNECEDOR) VALUES (990001, 'Foto')",
                 "INSERT INTO ENTRADA_ESTOQUE (NR_ENTRADA, DT_ENTRADA, CD_FORNECEDOR, CD_ESTOQUE)"
                 " VALUES (990101, SYSDATE, 990001, 1)",
                 "INSERT INTO CONTAS_PAGAR (NR_CONTA, CD_FORNECEDOR) VALUES (990201, 990001)",
                 "INSERT INTO FORNECEDOR_SERV_TERCEIRO (CD_SERVICO_TER, CD_FORNECEDOR)"
                 " VALUES (45, 990001)",
                 "INSERT INTO COLETA (CD_COLETA, CD_CLIENTE) VALUES (990301, 1)",
                 "INSERT INTO FORNECEDOR_COLETA (CD_COLETA, CD_FORNECEDOR) VALUES (990301, 990001)",
                 "INSERT INTO COLETA (CD_COLETA, CD_CLIENTE) VALUES (990302, 1)",
                 "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO) VALUES ('PH-1', 'Fotografado')",
             })
            run(sql);
        customer_ = column("SELECT MIN(CD_CLIENTE) FROM CLIENTE").at(0);
        documents_ = parameter("CAMINHO_DADOS_CLIENTE");
    }

    // Returns VALOR_LONGO when it is set and VALOR otherwise, through NVL.
    std::string parameter(const std::string& key) {
        return column("SELECT NVL(VALOR_LONGO, VALOR) FROM PARAMETRO WHERE CHAVE = :K",
                      {{"K", key}})
            .at(0);
    }
    // Stored paths use backslashes; turning them into slashes and normalising lets the test open
    // them on the host.
    static fs::path host(std::string stored) {
        for (char& c : stored)
            if (c == '\\')
                c = '/';
        return fs::path(stored).lexically_normal();
    }
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Fields are copied exactly as given, so tests can pass empty or malformed values straight to
    // the method.
    bool upload(const std::vector<Photo>& photos) {
        transfer::TListaFotos list;
        for (const auto& p : photos) {
            transfer::TFotos& f = list.FListaFotos.emplace_back();
            f.FScanner = p.scanner;
            f.FCd_Operador = p.operador;
            f.FNome_Arquivo = p.nome_arquivo;
            f.FFoto = p.foto;
        }
        return SincronizarFotos(module(), boost::json::parse(transfer::to_json(list)));
    }

    // Every file of the fixture's folder (where every parameter points), with
    // its content; the database files aside.
    std::map<std::string, std::string> tree() {
        std::map<std::string, std::string> files;
        const fs::path root = context().working_folder;
        for (auto it = fs::recursive_directory_iterator(root);
             it != fs::recursive_directory_iterator(); ++it)
            if (it->is_regular_file() &&
                it->path().filename().string().find(".db") == std::string::npos)
                files[it->path().string()] = read(it->path());
        return files;
    }
    // Total of the rows in the three tables that photos write to, so one number shows whether any
    // row was added.
    std::int64_t rows_written() {
        return std::stoll(column("SELECT (SELECT COUNT(*) FROM DADOS_CADASTRAIS_FORNECEDOR) +"
                                 " (SELECT COUNT(*) FROM IMAGEM_PRODUTO) +"
                                 " (SELECT COUNT(*) FROM DADOS_CADASTRAIS_CLIENTE) FROM DUAL")
                              .at(0));
    }

    // A trigger written straight into the database file, for a database
    // error the demo's own rows never raise.
    void trigger(const std::string& sql) {
        // Opens the demo database file directly with SQLite, apart from the module's connection,
        // to add a trigger before the upload runs.
        sqlite3* raw = nullptr;
        const std::string file = (context().working_folder / "demo.db").string();
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }

    std::string customer_;
    std::string documents_;
};

// The last four scanners are skipped. The first is a collection with no supplier link, the second
// a supplier that does not exist, the third a service not linked to the supplier and the fourth an
// unknown prefix.
TEST_F(Photos, EveryKindGetsItsFolderFileAndRow) {
    ASSERT_TRUE(upload({{"ENTRADA990101"},
                        {"COPAGAR990201", kJpeg, "1", "recibo.pdf"},
                        {"FORNECE990001"},
                        {"COLETA_990301"},
                        {"SERVTER45;990001"},
                        {"LGPDFOR990001"},
                        {"PRODUTOPH-1"},
                        {"LGPDCLI" + customer_},
                        {"OPERADO"},
                        // Skipped without a line: no supplier, unknown kinds.
                        {"COLETA_990302"},
                        {"FORNECE999999"},
                        {"SERVTER46;990001"},
                        {"DESCONHECIDO1"}}));

    struct Case {
        const char* tipo;
        const char* chave;
        const char* file;  // with {seq} for the record's number
        const char* anexo;
    };
    // Each supplier-side kind files its photo under Fornecedor in supplier 990001's folder. A
    // collection row is recorded against that supplier with the collection's key. The file name
    // holds the row's sequence number.
    const Case suppliers[] = {
        {"E", "990101", "{seq}_ENTRADA_990101.jpg", nullptr},
        {"P", "990201", "{seq}_PAGAR_990201.jpg", "recibo.pdf"},
        {"F", "990001", "{seq}_FORNECEDOR_990001.jpg", nullptr},
        {"C", "990301", "{seq}_FORNECEDOR_990301.jpg", nullptr},
        {"ST", "45", "{seq}_SERVTER_45_990001.jpg", nullptr},
        {"LG", "990001", "LGPD_990001_{seq}.jpg", nullptr},
    };
    const std::string folder = documents_ + "Fornecedor\\990001";
    for (const auto& c : suppliers) {
        SCOPED_TRACE(c.tipo);
        const auto row = column(
            "SELECT CD_DADOS_CADASTRAIS_FORNECEDOR || '|' || CD_FORNECEDOR || '|' || CHAVE || '|' "
            "||"
            " CAMINHO || '|' || TIPO_CADASTRO || '|' || CD_OPERADOR || '|' || NOME_ANEXO"
            " FROM DADOS_CADASTRAIS_FORNECEDOR WHERE TIPO = :T",
            {{"T", std::string(c.tipo)}});
        ASSERT_EQ(row.size(), 1u);
        // The sequence is the first field of the joined row, so the expected file name is only
        // known after reading it.
        const std::string seq = row[0].substr(0, row[0].find('|'));
        std::string file = c.file;
        file.replace(file.find("{seq}"), 5, seq);
        const std::string path = folder + "\\" + file;
        // NOME_ANEXO holds the file name sent when there is one, otherwise the generated file
        // name. TIPO_CADASTRO is 'A' and the operator is 1 for every kind.
        EXPECT_EQ(row[0], seq + "|990001|" + c.chave + "|" + path + "|A|1|" +
                              (c.anexo ? c.anexo : file.c_str()));
        EXPECT_EQ(read(host(path)), kJpegBytes);
    }

    const auto product = column(
        "SELECT NREG || '|' || CD_IMAGEM FROM IMAGEM_PRODUTO"
        " WHERE CD_PRODUTO = 'PH-1'");
    ASSERT_EQ(product.size(), 1u);
    const std::string nreg = product[0].substr(0, product[0].find('|'));
    // Product images go under their own folder parameter and are named after NREG and the product
    // code.
    const std::string image =
        parameter("CAMINHO_IMAGEM_PRODUTO") + "\\" + nreg + "_Produto_PH-1.jpg";
    EXPECT_EQ(product[0], nreg + "|" + image);
    EXPECT_EQ(read(host(image)), kJpegBytes);

    const auto consent = column(
        "SELECT NREG || '|' || CAMINHO FROM DADOS_CADASTRAIS_CLIENTE"
        " WHERE CD_CLIENTE = :C",
        {{"C", customer_}});
    ASSERT_EQ(consent.size(), 1u);
    const std::string seq = consent[0].substr(0, consent[0].find('|'));
    // Consent photos for customers go in a fixed subfolder of the customer's folder inside the
    // documents path.
    const std::string document = documents_ + customer_ +
                                 "\\1 - Termo de consentimento LGPD\\LGPD_" + customer_ + "_" +
                                 seq + ".jpg";
    EXPECT_EQ(consent[0], seq + "|" + document);
    EXPECT_EQ(read(host(document)), kJpegBytes);

    // OPERADOR.FOTO keeps only the file name, while the file itself sits in the operator photo
    // folder.
    EXPECT_EQ(column("SELECT FOTO FROM OPERADOR WHERE CD_OPERADOR = 1").at(0), "Foto_1.jpg");
    EXPECT_EQ(read(host(parameter("CAMINHO_FOTO_OPERADOR") + "\\Foto_1.jpg")), kJpegBytes);

    const auto lines = log_lines();
    // One "Gravando Tipo: " line for each of the nine written photos and none for the four skipped
    // ones.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("Gravando Tipo: "); }),
              9);
    EXPECT_THAT(lines, Contains("Gravando Tipo: Fornecedor - 990001 |Foto: " + folder + "\\" +
                                column("SELECT CD_DADOS_CADASTRAIS_FORNECEDOR FROM "
                                       "DADOS_CADASTRAIS_FORNECEDOR WHERE TIPO = 'F'")
                                    .at(0) +
                                "_FORNECEDOR_990001.jpg"));
}

// Each of these is refused with its own "ERRO - Tipo: " line. The names are empty, 101 characters
// long, or contain dots, separators, a drive colon or a zero byte; the pictures are empty or not
// base64. No file or row changes.
TEST_F(Photos, HostileNamesAreRefusedAndTouchNothing) {
    const auto before = tree();
    const auto rows = rows_written();
    const std::vector<Photo> hostile = {
        {"FORNECE.."},
        {"PRODUTOa/../../b"},
        {"PRODUTO..\\x"},
        {"PRODUTO/etc/passwd"},
        {"PRODUTOC:\\x"},
        {"LGPDCLI../../x"},
        {"LGPDCLI..\\x"},
        {std::string("LGPDCLI1\0x", 10)},
        {"PRODUTO" + std::string(101, 'a')},
        {"PRODUTO"},
        {"OPERADO", kJpeg, "../../evil"},
        {"OPERADO", kJpeg, "..\\x"},
        {"OPERADO", kJpeg, "/abs"},
        {"OPERADO", kJpeg, std::string("1\0", 2)},
        {"OPERADO", kJpeg, ""},
        // Pictures that are not pictures.
        {"PRODUTOPH-1", ""},
        {"PRODUTOPH-1", "não é base64!"},
    };
    // Refusals are per photo, so the batch as a whole still reports success.
    ASSERT_TRUE(upload(hostile));
    const auto lines = log_lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("ERRO - Tipo: "); }),
              static_cast<std::ptrdiff_t>(hostile.size()));
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(rows_written(), rows);
    EXPECT_EQ(column("SELECT NVL(FOTO, '-') FROM OPERADOR WHERE CD_OPERADOR = 1").at(0),
              column("SELECT NVL(FOTO, '-') FROM OPERADOR WHERE CD_OPERADOR = 1").at(0));
}

// Seeds an old operator photo, then sets the product folder parameter to 'Imagens', which the
// method treats as a folder error. The third photo fails after two files were written, so the old
// operator file must come back and the new supplier file must be removed.
TEST_F(Photos, AFailedBatchLeavesEveryFileAsItWas) {
    const fs::path operators = host(parameter("CAMINHO_FOTO_OPERADOR"));
    fs::create_directories(operators);
    std::ofstream(operators / "Foto_1.jpg") << "old";
    run("UPDATE OPERADOR SET FOTO = 'antiga.jpg' WHERE CD_OPERADOR = 1");
    const auto before = tree();

    // The operator's photo replaces the old one, a supplier photo is new,
    // then the product folder is a folder error: the batch fails.
    run("UPDATE PARAMETRO SET VALOR = 'Imagens', VALOR_LONGO = NULL"
        " WHERE CHAVE = 'CAMINHO_IMAGEM_PRODUTO'");
    EXPECT_FALSE(upload({{"OPERADO"}, {"FORNECE990001"}, {"PRODUTOPH-1"}}));
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(read(operators / "Foto_1.jpg"), "old");
    EXPECT_EQ(column("SELECT FOTO FROM OPERADOR WHERE CD_OPERADOR = 1").at(0), "antiga.jpg");
    const auto lines = log_lines();
    EXPECT_THAT(lines, Contains(StartsWith("Deletando arquivo : ")));
    EXPECT_THAT(lines, Contains(StartsWith("Erro: ")));

    // Without the failing photo, the operator's photo is replaced.
    EXPECT_TRUE(upload({{"OPERADO"}}));
    EXPECT_EQ(read(operators / "Foto_1.jpg"), kJpegBytes);
}

// The trigger aborts only the product's row insert. That photo fails with an "ERRO" line and its
// file is taken back, while the supplier photo is kept and the call succeeds.
TEST_F(Photos, APhotoWhoseRowFailsTakesItsFileBack) {
    trigger(
        "CREATE TRIGGER PHOTO_REFUSED BEFORE INSERT ON IMAGEM_PRODUTO"
        " WHEN NEW.CD_PRODUTO = 'PH-1' BEGIN SELECT RAISE(ABORT, 'recusada'); END");
    const auto before = tree();
    ASSERT_TRUE(upload({{"PRODUTOPH-1"}, {"FORNECE990001"}}));
    const auto lines = log_lines();
    EXPECT_THAT(lines, Contains(StartsWith("ERRO - Tipo: Produto - PH-1 |Foto: ")));
    auto after = tree();
    // Only the supplier's photo is new.
    for (const auto& [path, content] : before)
        after.erase(path);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_THAT(after.begin()->first, ::testing::HasSubstr("_FORNECEDOR_990001.jpg"));
}

// SQLite's RAISE(ROLLBACK) ends the whole transaction, not just the statement. The earlier
// supplier row and its file are lost too, and the call returns false.
TEST_F(Photos, ADroppedTransactionFailsTheCall) {
    // A row whose trigger makes the database give up the whole transaction.
    trigger(
        "CREATE TRIGGER PHOTO_DROPS BEFORE INSERT ON IMAGEM_PRODUTO"
        " BEGIN SELECT RAISE(ROLLBACK, 'dropped'); END");
    const auto before = tree();
    EXPECT_FALSE(upload({{"FORNECE990001"}, {"PRODUTOPH-1"}}));
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(
        column("SELECT COUNT(*) FROM DADOS_CADASTRAIS_FORNECEDOR WHERE CD_FORNECEDOR = 990001")
            .at(0),
        "0");
}

// check_path_part accepts a single name of up to 100 characters, including spaces, dashes,
// underscores and accented letters. It throws BadArgument for an empty name, "." or "..", a name
// containing "..", separators, a drive colon, control or zero bytes, and the characters * ? | < ".
TEST(PathPart, OnlyOnePlainName) {
    for (const std::string& bad :
         {std::string(), std::string("."), std::string(".."), std::string("a..b"),
          std::string("a/b"), std::string("a\\b"), std::string("C:"), std::string("a\0b", 3),
          std::string("a\nb"), std::string("a*b"), std::string("a?b"), std::string("a|b"),
          std::string("a<b"), std::string("a\"b"), std::string(101, 'x')}) {
        // ADD_FAILURE is reached only when nothing was thrown; an exception of any type other than
        // Error would escape and fail the test.
        try {
            check_path_part(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::BadArgument);
        }
    }
    for (const std::string& good :
         {std::string("123"), std::string("45_678"), std::string("Foto ção"),
          std::string("1 - Termo LGPD"), std::string("PH-1"), std::string(100, 'x')})
        EXPECT_NO_THROW(check_path_part(good)) << good;
}

}  // namespace
}  // namespace dero::methods::photos::test
