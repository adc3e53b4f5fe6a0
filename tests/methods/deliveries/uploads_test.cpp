// The delivery uploads over HTTP on the delivery world: results of
// deliveries (finishing, splits, signature and photos, all-or-nothing with
// the files), the designation by key, absences and odometer readings.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "methods/deliveries/delivery_fixture.hpp"
#include "transfer/json_writer.hpp"
#include "transfer/utKM_Informado.hpp"
#include "transfer/utLogistica.hpp"
#include "transfer/utLogistica_Ausencia.hpp"

namespace dero::methods::deliveries::test {
namespace {

namespace fs = std::filesystem;
using transfer::TItensLogistica;
using transfer::TListaLogistica;
using transfer::TLogistica;
using transfer::TLogisticaFoto;

// Base64 of "ABC", "XYZ" and "1234": small stand-ins for pictures.
const std::string kABC = "QUJD", kXYZ = "WFla", k1234 = "MTIzNA==";

// The app sends quantities as strings, and they may use a comma as the decimal mark, as in "5,5".
// The split is decided by comparing FQuantidade with FQuantidade_Original.
TItensLogistica item(std::string nreg, std::string conf, std::string produto, std::string qtd,
                     std::string original) {
    TItensLogistica i;
    i.FNreg_Itens = std::move(nreg);
    i.FNreg_Conferencia = std::move(conf);
    i.FCd_Produto = std::move(produto);
    i.FQuantidade = std::move(qtd);
    i.FQuantidade_Original = std::move(original);
    return i;
}

// Delivery 99001 with its two items, delivered as downloaded.
TLogistica budget(std::string status = "F") {
    TLogistica l;
    l.FCd_Logistica = "99001";
    l.FStatus = std::move(status);
    // The pickup request must exist. MissingPickupRequestFailsTheUpload changes this to an unknown
    // code to make the call fail.
    l.FCd_Retirada = "99901";
    l.FCd_Transportadora = "990";
    l.FAssinatura_Romaneio = "maria";
    l.FDt_Entrega = "05/03/2026 14:30:00";
    l.FObs_Entrega = "Entregue na portaria";
    l.FLatitude = "-22.9";
    l.FLongitude = "-47.06";
    // Both items are delivered at their original quantity, so the default delivery creates no
    // split.
    l.FItensLogistica = {item("99501", "501", "DL-1", "6", "6"),
                         item("99502", "0", "DL-2", "4", "4")};
    return l;
}

TLogisticaFoto photo(std::string base64) {
    TLogisticaFoto f;
    f.FFoto = std::move(base64);
    f.FDt_Foto = "05/03/2026 14:31:00";
    f.FLatitude = "-22.9";
    f.FLongitude = "-47.06";
    // The photo kind "E" is the one SignatureAndPhotos queries for in LOGISTICA_FOTO.
    f.FTipo_Foto = "E";
    return f;
}

// An empty vector gives an empty list, which EmptyListCommitsNothing sends.
std::string body(std::vector<TLogistica> deliveries) {
    TListaLogistica list;
    list.FListaLogistica = std::move(deliveries);
    return transfer::to_json(list);
}

std::string read(const fs::path& file) {
    // Read in binary so that the decoded picture bytes compare exactly with the expected text.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DeliveryUploads : public DeliveryWorld {
  protected:
    // RefusedPayloads checks that this folder is never created when the CAMINHO_IMAGEM parameter
    // is null.
    fs::path pictures() const { return context().working_folder / "Imagens" / "Logistica"; }

    // The upload's result; fails the test on a reply other than 200.
    bool upload(const std::string& method, const std::string& json) {
        const auto reply = post(method, json);
        EXPECT_EQ(reply.status, 200) << reply.body;
        // Only this exact body counts as success. Any other body with status 200 is returned as
        // false.
        return reply.body == R"({"result":[true]})";
    }

    std::vector<std::string> files(const std::string& folder) const {
        std::vector<std::string> names;
        // A missing folder gives an empty list, where directory_iterator would throw. The names
        // are sorted so they can be compared with ordered queries.
        if (fs::exists(pictures() / folder))
            for (const auto& e : fs::directory_iterator(pictures() / folder))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    bool logged(const std::string& line) {
        const auto lines = log_lines();
        // Matches whole lines only, so the expected text must equal a log line exactly.
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(DeliveryUploads, FinishedOrNotAndValidatedByParameter) {
    struct Case {
        std::string status, romaneio;
        std::string expected_status, expected_validado;
    };
    for (const Case& c :
         std::vector<Case>{{"F", "S", "F", "S"}, {"F", "N", "F", "N"}, {"X", "S", "D", "N"}}) {
        SCOPED_TRACE(c.status + c.romaneio);
        // The reset runs on every case because the previous case has already changed the delivery.
        run("UPDATE LOGISTICA SET STATUS = 'D', VALIDADO = 'N', ASSINATURA_ROMANEIO = NULL"
            " WHERE CD_LOGISTICA = 99001");
        run("UPDATE PARAMETRO SET VALOR = :V WHERE CHAVE = 'AO_UTILIZA_CONTROLE_ROMANEIO'",
            {{"V", db::Value(c.romaneio)}});
        auto l = budget(c.status);
        // "6,0" equals the original 6, so no split happens and the item's QTD is stored as 6.
        l.FItensLogistica[0].FQuantidade = "6,0";  // the same quantity, written otherwise
        ASSERT_TRUE(upload("SincronizarLogistica", body({l})));
        EXPECT_EQ(scalar("SELECT STATUS || VALIDADO FROM LOGISTICA WHERE CD_LOGISTICA = 99001"),
                  c.expected_status + c.expected_validado);
        if (c.status == "F") {
            // The signature name comes back upper-cased, the delivery note is stored as
            // OBS_VALIDACAO, and the delivery time is kept to the minute.
            EXPECT_EQ(scalar("SELECT ASSINATURA_ROMANEIO || '|' || OBS_VALIDACAO || '|' ||"
                             " TO_CHAR(DT_ENTREGA, 'DD/MM/YYYY HH24:MI') FROM LOGISTICA"
                             " WHERE CD_LOGISTICA = 99001"),
                      "MARIA|Entregue na portaria|05/03/2026 14:30");
            EXPECT_EQ(scalar("SELECT QTD FROM ITENS_LOGISTICA WHERE CD_ITEM_LOGISTICA = 99011"),
                      "6");
        }
    }
    // Checked once after the loop. Each finished case commits under the same delivery code, so one
    // matching line is enough.
    EXPECT_TRUE(logged("Commit - Logística 99001 processada com êxito !"));
}

// A delivery short (or over) on some items: one new pickup request for the
// delivery, one new item per differing item on the delivery the database
// made for it, the delivered quantity kept on the item itself.
TEST_F(DeliveryUploads, Splits) {
    struct Case {
        std::string name;
        std::vector<TItensLogistica> items;
        std::vector<std::string> new_items;  // CD_ITEM:QTD:NREG_ITENS:NREG_CONFERENCIA
        std::vector<std::string> kept;       // QTD of items 99011, 99012 afterwards
    };
    const std::vector<Case> cases = {
        {"as ordered",
         {item("99501", "501", "DL-1", "6", "6"), item("99502", "0", "DL-2", "4", "4")},
         {},
         {"6", "4"}},
        {"one item short",
         {item("99501", "501", "DL-1", "4", "6"), item("99502", "0", "DL-2", "4", "4")},
         {"DL-1:2:99501:501"},
         {"4", "4"}},
        {"two items short",
         {item("99501", "501", "DL-1", "5,5", "6"), item("99502", "0", "DL-2", "1", "4")},
         {"DL-1:,5:99501:501", "DL-2:3:99502:0"},  // as the database writes 0.5
         {"5,5", "1"}},
        {"same check number",
         {item("99501", "0", "DL-1", "5", "6"), item("99502", "0", "DL-2", "3", "4")},
         {"DL-1:1:99501:0", "DL-2:1:99502:0"},
         {"5", "3"}},
        {"more than ordered",
         {item("99501", "501", "DL-1", "8", "6"), item("99502", "0", "DL-2", "4", "4")},
         {"DL-1:-2:99501:501"},
         {"8", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item quantities are reset before each case so that the kept quantities reflect only
        // this case's upload.
        run("UPDATE ITENS_LOGISTICA SET QTD = NULL WHERE CD_ITEM_LOGISTICA = 99011");
        run("UPDATE ITENS_LOGISTICA SET QTD = 4 WHERE CD_ITEM_LOGISTICA = 99012");
        const std::string requests = scalar("SELECT COUNT(*) FROM RETIRADA_PEDIDO");
        // The highest delivery code before the upload marks any delivery the database creates for
        // the split.
        const std::string before = scalar("SELECT MAX(CD_LOGISTICA) FROM LOGISTICA");
        // Status "X" leaves the delivery pending, and the split still happens.
        auto l = budget("X");
        l.FItensLogistica = c.items;
        ASSERT_TRUE(upload("SincronizarLogistica", body({l})));
        const auto created = column("SELECT CD_LOGISTICA FROM LOGISTICA WHERE CD_LOGISTICA > :B",
                                    {{"B", db::Value(before)}});
        // When every item matches its original, no pickup request is added and no items are
        // checked.
        if (c.new_items.empty()) {
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM RETIRADA_PEDIDO"), requests);
            continue;
        }
        EXPECT_EQ(std::stoll(scalar("SELECT COUNT(*) FROM RETIRADA_PEDIDO")),
                  std::stoll(requests) + 1);
        ASSERT_EQ(created.size(), 1u);
        // Each new item carries the original minus the delivered quantity. For example, 6 - 4 = 2,
        // 4 - 1 = 3, 6 - 5.5 = 0.5, and 6 - 8 = -2 when more was delivered than ordered.
        EXPECT_EQ(column("SELECT CD_ITEM || ':' || QTD || ':' || NREG_ITENS || ':' ||"
                         " NREG_CONFERENCIA FROM ITENS_LOGISTICA WHERE CD_LOGISTICA = :C"
                         " ORDER BY NREG_ITENS",
                         {{"C", db::Value(created[0])}}),
                  c.new_items);
        // The original items keep the delivered quantity, for example "5,5" and 1 in the
        // two-items-short case.
        EXPECT_EQ(column("SELECT QTD FROM ITENS_LOGISTICA WHERE CD_ITEM_LOGISTICA IN (99011,"
                         " 99012) ORDER BY CD_ITEM_LOGISTICA"),
                  c.kept);
        // The copy of the request: its values as stored, the empty CPF NULL.
        EXPECT_EQ(scalar("SELECT CD_CLIENTE || '|' || CHAVE || '|' || TIPO || '|' || NO_CLIENTE"
                         " || '|' || NVL(CPF, 'null') || '|' || CD_TRANSPORTADORA FROM"
                         " RETIRADA_PEDIDO WHERE NREG = (SELECT CD_RETIRADA FROM LOGISTICA"
                         " WHERE CD_LOGISTICA = :C)",
                         {{"C", db::Value(created[0])}}),
                  "990001|99501|O|Recebedor|null|990");
    }
}

TEST_F(DeliveryUploads, MissingPickupRequestFailsTheUpload) {
    auto l = budget();
    l.FCd_Retirada = "123456";
    l.FItensLogistica[0].FQuantidade = "1";
    clear_log();
    EXPECT_FALSE(upload("SincronizarLogistica", body({l})));
    // The refused call leaves the delivery at 'D', as it was before.
    EXPECT_EQ(scalar("SELECT STATUS FROM LOGISTICA WHERE CD_LOGISTICA = 99001"), "D");
    const auto lines = log_lines();
    ASSERT_GE(lines.size(), 2u);
    // The next-to-last log line names the delivery that failed.
    EXPECT_NE(lines[lines.size() - 2].find("logística 99001"), std::string::npos)
        << lines[lines.size() - 2];
}

TEST_F(DeliveryUploads, SignatureAndPhotos) {
    auto l = budget();
    l.FAssinatura_Imagem = kABC;
    l.FLogisticaFoto = {photo(kXYZ), photo(k1234)};
    ASSERT_TRUE(upload("SincronizarLogistica", body({l})));
    // The stored signature name is "Assinatura_" plus the delivery code plus ".jpg".
    EXPECT_EQ(scalar("SELECT IMAGEM_ASSINATURA FROM LOGISTICA WHERE CD_LOGISTICA = 99001"),
              "Assinatura_99001.jpg");
    EXPECT_EQ(read(pictures() / "Assinatura" / "Assinatura_99001.jpg"), "ABC");
    const auto names = column(
        "SELECT ARQUIVO_FOTO FROM LOGISTICA_FOTO WHERE CD_LOGISTICA = 99001 AND TIPO_FOTO = 'E'"
        " AND CD_TRANSPORTADORA = 990 ORDER BY CD_LOGISTICA_FOTO");
    ASSERT_EQ(names.size(), 2u);
    // The files on disk sort in the same order as the stored names ordered by photo code.
    EXPECT_EQ(files("Fotos"), names);
    EXPECT_EQ(read(pictures() / "Fotos" / names[0]), "XYZ");
    EXPECT_EQ(read(pictures() / "Fotos" / names[1]), "1234");
}

// A failure in the last delivery takes back every row and new file of the
// call and gives the signature that an earlier upload wrote its content back.
TEST_F(DeliveryUploads, FailureInLastDeliveryLeavesNothing) {
    auto first = budget();
    first.FAssinatura_Imagem = kABC;
    // This first upload leaves an "ABC" signature file, which the failing call below overwrites
    // and must then restore.
    ASSERT_TRUE(upload("SincronizarLogistica", body({first})));
    // Put back to pending so the same delivery can be sent again.
    run("UPDATE LOGISTICA SET STATUS = 'D' WHERE CD_LOGISTICA = 99001");

    auto again = budget();
    again.FAssinatura_Imagem = kXYZ;
    again.FLogisticaFoto = {photo(k1234)};
    TLogistica broken;
    broken.FCd_Logistica = "99003";
    broken.FStatus = "F";
    broken.FCd_Retirada = "777777";  // no such request, and the item is short
    // Delivered 1 of 2.5, so a split is needed, and its unknown pickup request fails the whole
    // call after the first delivery was processed.
    broken.FItensLogistica = {item("99701", "0", "DL-1", "1", "2,5")};
    clear_log();
    EXPECT_FALSE(upload("SincronizarLogistica", body({again, broken})));
    // The signature file written earlier has its earlier content back, not the new "XYZ".
    EXPECT_EQ(read(pictures() / "Assinatura" / "Assinatura_99001.jpg"), "ABC");
    EXPECT_EQ(files("Assinatura"), std::vector<std::string>{"Assinatura_99001.jpg"});
    EXPECT_TRUE(files("Fotos").empty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LOGISTICA_FOTO WHERE CD_LOGISTICA = 99001"), "0");
    EXPECT_EQ(scalar("SELECT STATUS FROM LOGISTICA WHERE CD_LOGISTICA = 99001"), "D");
    const auto lines = log_lines();
    // Restoring the earlier signature is logged as a line that starts with "Deletando arquivo : "
    // and names the file.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& s) {
                               return s.rfind("Deletando arquivo : ", 0) == 0 &&
                                      s.find("Assinatura_99001.jpg") != std::string::npos;
                           }),
              lines.end());
}

TEST_F(DeliveryUploads, RefusedPayloads) {
    clear_log();
    // A literal JSON null is answered with false, and a message is logged.
    EXPECT_FALSE(upload("SincronizarLogistica", "null"));
    EXPECT_TRUE(logged("Lista logística não associada!"));

    // A typed object of the wrong kind is answered with a 4xx status, and the error is logged
    // under the method's name.
    const auto reply = post("SincronizarLogistica", R"({"type":"x.Y","id":1,"fields":{}})");
    EXPECT_EQ(reply.status / 100, 4) << reply.body;
    const auto lines = log_lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& s) {
                               return s.rfind("SincronizarLogistica - Erro:", 0) == 0;
                           }),
              lines.end());

    // A delivery code that would leave the signature folder.
    auto l = budget();
    // The "../" would take the signature file out of its folder, so the upload is refused before
    // any file is written.
    l.FCd_Logistica = "../99001";
    l.FAssinatura_Imagem = kABC;
    clear_log();
    EXPECT_FALSE(upload("SincronizarLogistica", body({l})));
    EXPECT_TRUE(files("Assinatura").empty());
    EXPECT_TRUE(logged("Erro: Código da logística inválido para nome de arquivo: '../99001'"));

    // Pictures without a picture folder.
    run("UPDATE PARAMETRO SET VALOR = NULL WHERE CHAVE = 'CAMINHO_IMAGEM'");
    l = budget();
    l.FAssinatura_Imagem = kABC;
    clear_log();
    EXPECT_FALSE(upload("SincronizarLogistica", body({l})));
    EXPECT_FALSE(fs::exists(pictures()));
    const auto failed = log_lines();
    ASSERT_GE(failed.size(), 2u);
    // The next-to-last log line names the missing parameter.
    EXPECT_NE(failed[failed.size() - 2].find("CAMINHO_IMAGEM"), std::string::npos);
    // ... and an upload without pictures goes through.
    EXPECT_TRUE(upload("SincronizarLogistica", body({budget()})));
}

TEST_F(DeliveryUploads, EmptyListCommitsNothing) {
    clear_log();
    EXPECT_TRUE(upload("SincronizarLogistica", body({})));
    // The two spaces come from the empty delivery code in the commit message.
    EXPECT_TRUE(logged("Commit - Logística  processada com êxito !"));
}

TEST_F(DeliveryUploads, Designation) {
    struct Case {
        std::string key, answer;
    };
    const std::vector<Case> cases = {
        {"OR0199501", "0Orçamento designado com sucesso"},           // 99004, awaiting designation
        {"OR0199501", "1Orçamento não encontrado para designação"},  // the second time
        {"OR0299501", "1Orçamento não encontrado para designação"},  // another version
        {"VL00VOL-S", "0Volume designado com sucesso"},              // 99003 and 99004
        {"VL00VOL-Z", "1Volume não encontrado para designação"},
        {"VB0099601", "1Venda balcão não encontrada para designação"},  // already designated
        {"TR0099801", "1Transferência não encontrada para designação"},
        {"LO0099002", "0Logística designada com sucesso"},  // whatever its status
        {"LO00999999", "1Logística não encontrada para designação"},
        {"LO0099'002", "1Logística não encontrada para designação"},
        {"or0199501", "1Logística não encontrada para designação"},
        {"RS0099001", "1Logística não encontrada para designação"},
        {"XX0099001", "1Logística não encontrada para designação"},
    };
    // A delivery that is already finished can still be designated, as the "LO0099002" case shows.
    run("UPDATE LOGISTICA SET STATUS = 'F' WHERE CD_LOGISTICA = 99002");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto reply =
            get("DesignaLogisticaTransportadora/777/" + ::dero::test::percent_encoded(c.key));
        ASSERT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(boost::json::parse(reply.body).at("result").at(0), c.answer.c_str());
    }
    // Four deliveries end up with carrier 777, and each one is put back to status 'D'.
    EXPECT_EQ(column("SELECT CD_LOGISTICA || STATUS FROM LOGISTICA WHERE CD_TRANSPORTADORA = 777"
                     " ORDER BY 1"),
              (std::vector<std::string>{"99002D", "99003D", "99004D", "99006D"}));
    EXPECT_EQ(scalar("SELECT OBS_DESIG FROM LOGISTICA WHERE CD_LOGISTICA = 99004"),
              "Designado através do aplicativo QUIRA Logística");

    // Keys that do not fit the letters-digits-code shape are refused with 400 and "malformada",
    // unlike unknown codes, which get status 200 and a failure answer.
    for (const std::string key : {"OR1", "OR", "ORx199501", "OR 199501"}) {
        SCOPED_TRACE(key);
        const auto reply =
            get("DesignaLogisticaTransportadora/777/" + ::dero::test::percent_encoded(key));
        EXPECT_EQ(reply.status, 400) << reply.body;
        EXPECT_NE(reply.body.find("malformada"), std::string::npos) << reply.body;
    }
}

TEST_F(DeliveryUploads, AbsencesWithPhotos) {
    transfer::TListaLogistica_Ausencia list;
    for (const char* code : {"99001", "99003"}) {
        transfer::TLogistica_Ausencia a;
        a.FCd_Logistica = code;
        a.FCd_Transportadora = "990";
        a.FDt_Entrega = "05/03/2026 09:15:00";
        a.FObservacao = "ninguém em casa";
        list.FListaLogistica_Ausencia.push_back(a);
    }
    // Both photos go on the first absence only, so the second absence must end up with no photo
    // rows.
    for (const std::string& p : {kABC, kXYZ}) {
        transfer::TLogistica_Ausencia_foto f;
        f.FFoto = p;
        f.FDt_Foto = "05/03/2026 09:16:00";
        list.FListaLogistica_Ausencia[0].FLogistica_Ausencia_foto.push_back(f);
    }
    clear_log();
    ASSERT_TRUE(upload("SincronizarLogisticaAusencia", transfer::to_json(list)));
    const auto absences = column(
        "SELECT CD_LOGISTICA_AUSENCIA FROM LOGISTICA_AUSENCIA WHERE CD_LOGISTICA IN (99001, 99003)"
        " AND OBSERVACAO = 'NINGUÉM EM CASA' ORDER BY CD_LOGISTICA");
    ASSERT_EQ(absences.size(), 2u);
    const auto photos = column(
        "SELECT ARQUIVO_FOTO FROM LOGISTICA_FOTO WHERE CD_LOGISTICA_AUSENCIA = :A"
        " AND CD_LOGISTICA = 99001 ORDER BY CD_LOGISTICA_FOTO",
        {{"A", db::Value(absences[0])}});
    ASSERT_EQ(photos.size(), 2u);
    // Absence photo names start with "Ausencia_", the delivery code and an underscore.
    EXPECT_EQ(photos[0].rfind("Ausencia_99001_", 0), 0u);
    EXPECT_EQ(read(pictures() / "Fotos" / photos[1]), "XYZ");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LOGISTICA_FOTO WHERE CD_LOGISTICA_AUSENCIA = :A",
                     {{"A", db::Value(absences[1])}}),
              "0");
    // Recording an absence does not change the delivery's status.
    EXPECT_EQ(scalar("SELECT STATUS FROM LOGISTICA WHERE CD_LOGISTICA = 99001"), "D");
    EXPECT_TRUE(logged("Commit - Logística ausência 99003 processada com êxito !"));

    // A failure on the last absence takes back the earlier photos.
    list.FListaLogistica_Ausencia[1].FDt_Entrega = "não é data";
    EXPECT_FALSE(upload("SincronizarLogisticaAusencia", transfer::to_json(list)));
    EXPECT_EQ(files("Fotos").size(), 2u);

    clear_log();
    // A JSON array in place of the list object gets a 4xx status. The log prefix here is
    // "SincronizarLogistica_Ausencia", not the method's own name.
    const auto reply = post("SincronizarLogisticaAusencia", "[1]");
    EXPECT_EQ(reply.status / 100, 4);
    const auto lines = log_lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& s) {
                               return s.rfind("SincronizarLogistica_Ausencia - Erro:", 0) == 0;
                           }),
              lines.end());
}

TEST_F(DeliveryUploads, MileageWithAndWithoutPhoto) {
    transfer::TListaKM_Informado list;
    // The same reading is sent twice, once with a photo and once with an empty photo, which stores
    // a NULL image path.
    for (const std::string& foto : {kABC, std::string()}) {
        transfer::TKM_Informado k;
        k.FCd_Transportadora = "990";
        k.FNreg_Veiculo = "9901";
        k.FData = "05/03/2026 07:00:00";
        k.FKM = "125500";
        k.FFoto = foto;
        list.FListaKM_Informado.push_back(k);
    }
    clear_log();
    ASSERT_TRUE(upload("SincronizarKM_Informado", transfer::to_json(list)));
    const auto rows = column(
        "SELECT NVL(CAMINHO_IMAGEM, 'null') FROM CONTROLE_KM_VEICULO WHERE NREG_VEICULO = 9901"
        " AND KM = 125500 ORDER BY CD_CONTROLE_KM_VEICULO");
    ASSERT_EQ(rows.size(), 2u);
    // The stored path is relative to the picture root and uses backslashes. Removing the prefix
    // leaves the file name inside KM_Veiculos.
    EXPECT_EQ(rows[0].rfind("\\Logistica\\KM_Veiculos\\KM_VEICULO_", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1], "null");
    const std::string name = rows[0].substr(std::string("\\Logistica\\KM_Veiculos\\").size());
    EXPECT_EQ(read(pictures() / "KM_Veiculos" / name), "ABC");
    // A reading without a photo logs "Sem imagem" after the vehicle code.
    EXPECT_TRUE(logged("Gravando Km do veículo: 9901 Sem imagem"));
}

}  // namespace
}  // namespace dero::methods::deliveries::test
