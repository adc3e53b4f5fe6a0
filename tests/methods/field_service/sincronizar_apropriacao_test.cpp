/*
 * Exercises SincronizarApropriacao end to end. Each test builds a TListaOrdemServico from
 * device-style orders, serializes it, posts it and reads the true, false or null result. It then
 * checks the rows in APRO_SERV_ORC, HORA_TRAB_SERV_ORC and APROPRIACAO_FOTO, the files under the
 * picture folders and exact log lines. The fixture pins both sequences, so every generated code
 * and file name in the expectations is predictable. The cases cover new and existing
 * appropriations and intervals, an unusable picture folder, rollback of a whole upload when a
 * later order fails, refused field values, and null or malformed bodies.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "demo/pictures.hpp"
#include "media/base64.hpp"
#include "methods/field_service/service_fixture.hpp"
#include "transfer/utOrdemServico.hpp"

namespace dero::methods::field_service::test {
namespace {

namespace fs = std::filesystem;
using transfer::TListaOrdemServico;
using transfer::TOrdemServico;
using transfer::TOrdemServicoApropriado;
using transfer::TOrdemServicoFoto;
using transfer::TOrdemServicoHora;

// Reads the whole file as bytes; a missing file leaves the stream failed, so the result is empty
// and a comparison with jpeg_ fails instead of throwing.
std::vector<std::uint8_t> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Uploads of technician 901 (working hours 8 to 18, Monday to Friday) on
// the demo database; appropriation codes are drawn from 970001 on.
class Upload : public FieldServiceOverHttp {
  protected:
    // Pinning the sequences makes the first new appropriation 970001 and the first photo 980001,
    // and the codes after them follow in insertion order.
    Upload() {
        set_next_value("SEQ_APRO_SERV_ORC", 970001);
        set_next_value("SEQ_APROPRIACAO_FOTO", 980001);
        pictures_ = context().working_folder / "Imagens" / "Servicos";
        signatures_ = pictures_ / "Apropriacoes" / "Assinatura";
        fallback_ = context().working_folder / "Erro_imagem" / "Apropriacoes";
        // One JPEG serves as every uploaded signature and photo, so stored files can be compared
        // byte for byte with it.
        jpeg_ = demo::make_jpeg(32, 16, 5);
    }

    // A new order as the device creates it: line 9700001, 1,5 hours sold.
    TOrdemServico new_order(std::vector<TOrdemServicoApropriado> appropriations) {
        TOrdemServico o;
        o.FNreg = "9700001";
        o.FCd_Cotacao = "96001";
        // A comma decimal: the planned end is the start plus 1,5 hours of working time, for
        // example 08:00 becomes 09:30.
        o.FQtd_Horas = "1,5";
        o.FCodigo_Mobile = "M1";
        o.FOrdemServicoApropriado = std::move(appropriations);
        return o;
    }
    static TOrdemServicoApropriado appropriation(std::string code, std::string start,
                                                 std::string operador = "901") {
        TOrdemServicoApropriado a;
        a.FCd_Serv_Apro_Orc = std::move(code);
        a.FCd_Operador = std::move(operador);
        a.FDt_Ini_Prev = std::move(start);
        a.FObservacao_Operador = "Feito";
        return a;
    }
    static TOrdemServicoHora interval(std::string nreg, std::string mobile, std::string start,
                                      std::string end) {
        TOrdemServicoHora h;
        h.FCd_Ordem_Servico_Hora = std::move(nreg);
        h.FNreg_Mobile = std::move(mobile);
        h.FHora_Inicio = std::move(start);
        h.FHora_Fim = std::move(end);
        h.FLatitude_Ini = "-22.1";
        h.FLongitude_Ini = "-47.1";
        // End coordinates are set only when an end is given, so an open interval carries no end
        // position.
        if (!h.FHora_Fim.empty()) {
            h.FLatitude_Fim = "-22.2";
            h.FLongitude_Fim = "-47.2";
        }
        h.FObservacao = "Almoço";
        return h;
    }
    TOrdemServicoFoto photo() {
        // The Base64 of jpeg_ with a fixed timestamp and position.
        return {media::base64_encode(jpeg_), "07/12/2026 10:00:00", "-22.3", "-47.3"};
    }

    // The upload's result: true, false, or null when the call was refused.
    boost::json::value upload(const std::vector<TOrdemServico>& orders) {
        TListaOrdemServico list;
        list.FListaOrdemServico = orders;
        // result_of turns any non-200 reply into null, which is why upload can return null.
        const auto reply = post("SincronizarApropriacao", transfer::OrdemServicoToJSON(list));
        return result_of(reply);
    }
    std::string text(const std::string& sql) { return scalar(sql).to_text(); }
    // Matches whole log lines exactly, so the expected text must include every space and
    // separator.
    bool logged(const std::string& line) {
        const auto lines = log_lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::size_t files_below(const fs::path& folder) {
        std::size_t n = 0;
        std::error_code ec;
        // The error_code form makes a missing folder count as 0 instead of throwing; the walk
        // stops at the first error.
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec))
            n += it->is_regular_file() ? 1 : 0;
        return n;
    }

    fs::path pictures_, signatures_, fallback_;
    std::vector<std::uint8_t> jpeg_;
};

// One appropriation carries a complete interval (h1) and an open one (h2); the second carries
// neither intervals nor a signature of its own.
TEST_F(Upload, NewOrderWithTwoAppropriations) {
    auto first = appropriation("M-1", "07/12/2026 08:00:00");
    first.FOrdemServicoHora = {interval("", "h1", "07/12/2026 08:10:00", "07/12/2026 09:00:00"),
                               interval("", "h2", "07/12/2026 09:10:00", "")};
    auto o = new_order({first, appropriation("M-2", "07/12/2026 17:00:00")});
    o.FImagem_Assinatura = media::base64_encode(jpeg_);
    o.FOrdemServicoFoto = {photo()};
    EXPECT_EQ(upload({o}), true);

    // Two appropriations with their own codes and planned ends (1,5 hours of
    // the technician's working time), both of kind 'S', both signed.
    const auto rows = db().query(
        "SELECT CD_SERV_APRO_ORC, CD_OPERADOR, NREG, TIPO, AO_ENCERRADO, PROMETIDO, "
        "TO_CHAR(DT_INI_PREV, 'DD/MM/YYYY HH24:MI:SS') INI, "
        "TO_CHAR(DT_FIM_PREV, 'DD/MM/YYYY HH24:MI:SS') FIM, DTFIM_REAL, IMAGEM_ASSINATURA, "
        "OBSERVACAO_OPERADOR FROM APRO_SERV_ORC WHERE NREG = 9700001 ORDER BY 1");
    ASSERT_EQ(rows.size(), 2u);
    // Second planned end: 17:00 plus 1,5 hours uses the one hour left before 18:00, then the
    // remaining half hour from 08:00 the next day, giving 08:30 on 08/12.
    const std::vector<std::vector<std::string>> expected = {
        {"970001", "901", "9700001", "S", "N", "N", "07/12/2026 08:00:00", "07/12/2026 09:30:00",
         "", "Apropriacoes\\Assinatura\\AssinaturaOS_M-1.jpg", "Feito"},
        {"970002", "901", "9700001", "S", "N", "N", "07/12/2026 17:00:00", "08/12/2026 08:30:00",
         "", "Apropriacoes\\Assinatura\\AssinaturaOS_M-2.jpg", "Feito"},
    };
    // Compares each cell as text; the message gives row and column so a failure points at one
    // field.
    for (std::size_t r = 0; r < 2; ++r)
        for (std::size_t c = 0; c < expected[r].size(); ++c)
            EXPECT_EQ(rows.rows[r][c].to_text(), expected[r][c]) << r << " " << c;
    // The single order signature is written once per appropriation, under each one's own code.
    EXPECT_EQ(read_file(signatures_ / "AssinaturaOS_M-1.jpg"), jpeg_);
    EXPECT_EQ(read_file(signatures_ / "AssinaturaOS_M-2.jpg"), jpeg_);

    // The intervals under the first code: with an end complete, without one open.
    const auto hours = db().query(
        "SELECT TO_CHAR(HORA_INI, 'HH24:MI') I, TO_CHAR(HORA_FIM, 'HH24:MI') F, FORMA_INI, "
        "FORMA_FIM, LATITUDE_FIM, JUSTIFICATIVA FROM HORA_TRAB_SERV_ORC "
        "WHERE CD_SERV_APRO_ORC = 970001 ORDER BY HORA_INI");
    ASSERT_EQ(hours.size(), 2u);
    EXPECT_EQ(hours.text(0, "F"), "09:00");
    // FORMA_FIM and the end coordinates are filled only for the interval that was sent with an
    // end.
    EXPECT_EQ(hours.text(0, "FORMA_FIM"), "A");
    EXPECT_EQ(hours.text(0, "LATITUDE_FIM"), "-22.2");
    EXPECT_EQ(hours.text(1, "I"), "09:10");
    EXPECT_EQ(hours.text(1, "F"), "");
    EXPECT_EQ(hours.text(1, "FORMA_FIM"), "");
    EXPECT_EQ(hours.text(1, "FORMA_INI"), "A");
    EXPECT_EQ(hours.text(1, "JUSTIFICATIVA"), "Almoço");

    // The photo belongs to the order's last appropriation.
    const auto foto = db().query(
        "SELECT CD_SERV_APRO_ORC, CD_OPERADOR, ARQUIVO_FOTO FROM APROPRIACAO_FOTO "
        "WHERE CD_APROPRIACAO_FOTO = 980001");
    ASSERT_EQ(foto.size(), 1u);
    // The photo is tied to 970002, the order's last appropriation, and not to the first.
    EXPECT_EQ(foto.text(0, "CD_SERV_APRO_ORC"), "970002");
    EXPECT_EQ(foto.text(0, "CD_OPERADOR"), "901");
    EXPECT_EQ(foto.text(0, "ARQUIVO_FOTO"), "Apropriacoes\\Fotos\\FotosOS_96001_980001.jpg");
    EXPECT_EQ(read_file(pictures_ / "Apropriacoes" / "Fotos" / "FotosOS_96001_980001.jpg"), jpeg_);

    // The logged path joins the folder in generic form with backslash-separated relative parts.
    const std::string base = pictures_.generic_string() + "\\";
    EXPECT_TRUE(logged("Criando variáveis para receber ordens de serviços..."));
    EXPECT_TRUE(logged("Gravando assinatura da apropriação: M-2 - Arquivo: " + base +
                       "Apropriacoes\\Assinatura\\AssinaturaOS_M-2.jpg"));
    EXPECT_TRUE(logged("Gravando foto da ordem: 96001 - Assinatura: " + base +
                       "Apropriacoes\\Fotos\\FotosOS_96001_980001.jpg"));
    EXPECT_TRUE(logged("Commit - Apropriação M-2 processada com êxito !"));
    EXPECT_TRUE(logged("Processo Finalizado."));
}

TEST_F(Upload, ExistingAppropriationAndIntervals) {
    // An existing appropriation 970100 of kind 'C' with two intervals opened at 08:00 and no end.
    run("INSERT INTO APRO_SERV_ORC (CD_SERV_APRO_ORC, NREG, TIPO, CD_OPERADOR, AO_ENCERRADO) "
        "VALUES (970100, 9700001, 'C', 901, 'N')");
    for (const char* nreg : {"970200", "970201"})
        run(std::string("INSERT INTO HORA_TRAB_SERV_ORC (NREG, CD_SERV_APRO_ORC, HORA_INI, "
                        "FORMA_INI) VALUES (") +
            nreg + ", 970100, TO_DATE('07/12/2026 08:00:00', 'DD/MM/YYYY HH24:MI:SS'), 'A')");

    // Closed with a real end (which is not written), then opened again.
    const struct {
        const char* real_end;
        const char* closed;
    } cases[] = {{"07/12/2026 12:00:00", "S"}, {"", "N"}};
    // The first pass sends a real end and expects AO_ENCERRADO 'S'; the second sends none and
    // expects 'N'. DTFIM_REAL stays empty in both passes, and no signature is sent, so
    // IMAGEM_ASSINATURA stays empty too.
    for (const auto& c : cases) {
        auto a = appropriation("970100", "");
        a.FDt_Fim_Real = c.real_end;
        a.FObservacao_Operador = std::string("fim ") + c.closed;
        // These intervals carry existing NREG values and no start, so they update rows rather than
        // insert them.
        a.FOrdemServicoHora = {interval("970200", "", "", "07/12/2026 09:15:00"),
                               interval("970201", "", "", "")};
        auto o = new_order({a});
        o.FCodigo_Mobile = "";
        EXPECT_EQ(upload({o}), true);
        EXPECT_EQ(text("SELECT AO_ENCERRADO FROM APRO_SERV_ORC WHERE CD_SERV_APRO_ORC = 970100"),
                  c.closed);
        EXPECT_EQ(text("SELECT OBSERVACAO_OPERADOR FROM APRO_SERV_ORC WHERE CD_SERV_APRO_ORC = "
                       "970100"),
                  std::string("fim ") + c.closed);
        EXPECT_EQ(text("SELECT DTFIM_REAL FROM APRO_SERV_ORC WHERE CD_SERV_APRO_ORC = 970100"), "");
        EXPECT_EQ(text("SELECT IMAGEM_ASSINATURA FROM APRO_SERV_ORC WHERE CD_SERV_APRO_ORC = "
                       "970100"),
                  "");
    }
    // An existing interval sent with an end is closed; one without is left alone.
    const auto hours = db().query(
        "SELECT NREG, TO_CHAR(HORA_FIM, 'HH24:MI') F, FORMA_FIM, LONGITUDE_FIM "
        "FROM HORA_TRAB_SERV_ORC WHERE CD_SERV_APRO_ORC = 970100 ORDER BY NREG");
    ASSERT_EQ(hours.size(), 2u);
    EXPECT_EQ(hours.text(0, "F"), "09:15");
    EXPECT_EQ(hours.text(0, "FORMA_FIM"), "A");
    EXPECT_EQ(hours.text(0, "LONGITUDE_FIM"), "-47.2");
    EXPECT_EQ(hours.text(1, "F"), "");
    EXPECT_EQ(hours.text(1, "FORMA_FIM"), "");
    EXPECT_EQ(count("APRO_SERV_ORC WHERE NREG = 9700001"), 1);
}

TEST_F(Upload, MissingFolderSendsPicturesToTheFallback) {
    // A regular file named arquivo, so any folder path below it cannot be created.
    demo::write_file(context().working_folder / "arquivo", {1, 2, 3});
    const struct {
        std::string folder, check;
    } cases[] = {
        // A folder below a file cannot be made; an empty one names none.
        {(context().working_folder / "arquivo" / "Servicos").generic_string(),
         (context().working_folder / "arquivo" / "Servicos").generic_string() +
             "\\Apropriacoes\\Assinatura"},
        {"", "Apropriacoes\\Assinatura"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The picture folder comes from this parameter, set per case before each upload.
        run("UPDATE PARAMETRO SET VALOR = :V WHERE CHAVE = 'CAMINHO_IMAGEM_SERVICO'",
            {{"V", c.folder}});
        // F1, F2: a distinct code per case keeps each signature file apart in the fallback folder.
        const std::string code = "F" + std::to_string(++n);
        auto o = new_order({appropriation(code, "07/12/2026 08:00:00")});
        o.FImagem_Assinatura = media::base64_encode(jpeg_);
        EXPECT_EQ(upload({o}), true) << c.folder;
        // Even when the configured folder fails, the upload succeeds and the signature lands under
        // Erro_imagem/Apropriacoes/Assinatura.
        EXPECT_EQ(read_file(fallback_ / "Assinatura" / ("AssinaturaOS_" + code + ".jpg")), jpeg_);
        // An empty folder leaves the logged path with no prefix at all.
        const std::string base = c.folder.empty() ? "" : c.folder + "\\";
        EXPECT_TRUE(logged(
            "Erro de diretorio: " + c.check + " - Gravando assinatura da apropriação: " + code +
            " - Arquivo: " + base + "Apropriacoes\\Assinatura\\AssinaturaOS_" + code + ".jpg"))
            << c.folder;
        // The row names the normal file.
        EXPECT_EQ(text("SELECT IMAGEM_ASSINATURA FROM APRO_SERV_ORC WHERE CD_SERV_APRO_ORC = "
                       "(SELECT MAX(CD_SERV_APRO_ORC) FROM APRO_SERV_ORC)"),
                  "Apropriacoes\\Assinatura\\AssinaturaOS_" + code + ".jpg");
    }
}

// Two orders in one upload: the first replaces an existing signature, the second fails at
// P_ENCONTRA_DATA_FIM. The whole upload must then be undone, both rows and files, and a clean
// retry must write each item once.
TEST_F(Upload, AFailureInTheLastOrderKeepsNothingAndTheRetryWritesOnce) {
    // An existing appropriation whose signature is replaced, then a new one
    // whose planned end the database cannot compute.
    run("INSERT INTO APRO_SERV_ORC (CD_SERV_APRO_ORC, NREG, TIPO, CD_OPERADOR, AO_ENCERRADO, "
        "IMAGEM_ASSINATURA) VALUES (970100, 9700002, 'S', 901, 'N', "
        "'Apropriacoes\\Assinatura\\AssinaturaOS_970100.jpg')");
    fs::create_directories(signatures_);
    const std::vector<std::uint8_t> old_signature = demo::make_jpeg(8, 8, 1);
    demo::write_file(signatures_ / "AssinaturaOS_970100.jpg", old_signature);

    auto existing = new_order({appropriation("970100", "")});
    existing.FCodigo_Mobile = "";
    existing.FImagem_Assinatura = media::base64_encode(jpeg_);
    auto created = new_order({appropriation("M-1", "07/12/2026 08:00:00")});
    created.FImagem_Assinatura = media::base64_encode(jpeg_);
    created.FOrdemServicoApropriado[0].FOrdemServicoHora = {
        interval("", "h1", "07/12/2026 08:10:00", "")};
    created.FOrdemServicoFoto = {photo()};

    bool fail = true;
    // While fail is true, every call of the procedure throws before it runs, standing in for a
    // database error.
    before("P_ENCONTRA_DATA_FIM", [&](std::vector<db::Value>&) {
        if (fail)
            throw std::runtime_error("ORA-20001: calendário indisponível");
    });
    EXPECT_EQ(upload({existing, created}), false);
    EXPECT_EQ(count("APRO_SERV_ORC WHERE NREG = 9700001"), 0);
    EXPECT_EQ(count("HORA_TRAB_SERV_ORC WHERE CD_SERV_APRO_ORC >= 970001"), 0);
    EXPECT_EQ(text("SELECT AO_ENCERRADO FROM APRO_SERV_ORC WHERE CD_SERV_APRO_ORC = 970100"), "N");
    // The replaced signature is back to its old bytes, and the new order's signature was deleted,
    // as the log line below shows.
    EXPECT_EQ(read_file(signatures_ / "AssinaturaOS_970100.jpg"), old_signature);
    EXPECT_FALSE(fs::exists(signatures_ / "AssinaturaOS_M-1.jpg"));
    // Only the pre-existing signature file remains below the picture folder.
    EXPECT_EQ(files_below(pictures_), 1u);
    EXPECT_TRUE(logged("Deletando arquivo : " + (signatures_ / "AssinaturaOS_M-1.jpg").string()));
    EXPECT_TRUE(logged("Erro: ORA-20001: calendário indisponível"));

    fail = false;
    // The retry also sends a real end, so 970100 ends up closed.
    existing.FOrdemServicoApropriado[0].FDt_Fim_Real = "07/12/2026 12:00:00";
    EXPECT_EQ(upload({existing, created}), true);
    EXPECT_EQ(count("APRO_SERV_ORC WHERE NREG = 9700001"), 1);
    EXPECT_EQ(count("HORA_TRAB_SERV_ORC WHERE CD_SERV_APRO_ORC IN (SELECT CD_SERV_APRO_ORC FROM "
                    "APRO_SERV_ORC WHERE NREG = 9700001)"),
              1);
    EXPECT_EQ(count("APROPRIACAO_FOTO WHERE ARQUIVO_FOTO LIKE 'Apropriacoes%'"), 1);
    EXPECT_EQ(read_file(signatures_ / "AssinaturaOS_970100.jpg"), jpeg_);
    // Two signatures (970100 and M-1) and one photo; no duplicates are left from the failed
    // attempt.
    EXPECT_EQ(files_below(pictures_), 3u);  // two signatures, one photo
    EXPECT_EQ(text("SELECT AO_ENCERRADO FROM APRO_SERV_ORC WHERE CD_SERV_APRO_ORC = 970100"), "S");
}

TEST_F(Upload, RefusedValuesWriteNothing) {
    // An order whose only appropriation has the given code and is signed, so the code becomes part
    // of a file name.
    const auto signed_order = [&](std::string code) {
        auto o = new_order({appropriation(std::move(code), "07/12/2026 08:00:00")});
        o.FImagem_Assinatura = media::base64_encode(jpeg_);
        return o;
    };
    // An order with a photo, so the quotation code becomes part of the photo's file name.
    const auto with_photo = [&](std::string document) {
        auto o = new_order({appropriation("M-1", "07/12/2026 08:00:00")});
        o.FCd_Cotacao = std::move(document);
        o.FOrdemServicoFoto = {photo()};
        return o;
    };
    auto orphan_photos = with_photo("96009");
    // Photos with no appropriation to attach them to.
    orphan_photos.FOrdemServicoApropriado.clear();
    auto bad_operator = new_order({appropriation("M-1", "07/12/2026 08:00:00", "abc")});
    auto bad_hours = new_order({appropriation("M-1", "07/12/2026 08:00:00")});
    bad_hours.FQtd_Horas = "1.5x";
    auto bad_start = new_order({appropriation("M-1", "31/02/2026 08:00:00")});
    auto bad_interval = new_order({appropriation("M-1", "07/12/2026 08:00:00")});
    bad_interval.FOrdemServicoApropriado[0].FOrdemServicoHora = {interval("", "h", "ontem", "")};
    auto bad_base64 = signed_order("M-1");
    bad_base64.FImagem_Assinatura = "não é base64";

    const struct {
        TOrdemServico order;
        std::string error;
    } cases[] = {
        {signed_order("..\\..\\x"), "Nome de arquivo recusado: FCd_Serv_Apro_Orc '..\\..\\x'"},
        {signed_order("a/b"), "Nome de arquivo recusado: FCd_Serv_Apro_Orc 'a/b'"},
        {signed_order("a..b"), "Nome de arquivo recusado: FCd_Serv_Apro_Orc 'a..b'"},
        {with_photo("96001\\..\\x"), "Nome de arquivo recusado: FCd_Cotacao '96001\\..\\x'"},
        {orphan_photos, "Fotos da ordem 96009 sem apropriação"},
        {bad_operator, "FCd_Operador: 'abc' is not a valid integer value"},
        {bad_hours, "FQtd_Horas: '1.5x' is not a valid floating point value"},
        {bad_start, "FDt_Ini_Prev: '31/02/2026 08:00:00' is not a valid date and time"},
        {bad_interval, "FHora_Inicio: 'ontem' is not a valid date and time"},
        {bad_base64, "Assinatura da ordem 96001: texto Base64 inválido"},
    };
    // Each case follows a valid signed order in the same upload; the whole upload must return
    // false and log the case's error with the "Erro: " prefix.
    for (const auto& c : cases) {
        // A good order first: nothing of it stays either.
        auto good = new_order({appropriation("OK", "07/12/2026 08:00:00")});
        good.FImagem_Assinatura = media::base64_encode(jpeg_);
        EXPECT_EQ(upload({good, c.order}), false) << c.error;
        EXPECT_TRUE(logged("Erro: " + c.error)) << c.error;
    }
    // After all cases, nothing of the good orders was kept: no rows, no photos and no files in
    // either the normal or the fallback folders.
    EXPECT_EQ(count("APRO_SERV_ORC WHERE NREG = 9700001"), 0);
    EXPECT_EQ(count("APROPRIACAO_FOTO"), 0);
    EXPECT_EQ(files_below(pictures_), 0u);
    EXPECT_EQ(files_below(context().working_folder / "Erro_imagem"), 0u);
}

TEST_F(Upload, NullAndUnreadableJson) {
    // A JSON null list returns false with its own log line, while an unknown type is refused with
    // HTTP 400 before the method runs.
    EXPECT_EQ(result_of(post("SincronizarApropriacao", "null")), false);
    EXPECT_TRUE(logged("Lista apropriação não associada!"));
    const auto r = post("SincronizarApropriacao", R"({"type":"x.Y","id":1,"fields":{}})");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, R"({"error":"Operation aborted"})");

    // An upload without any appropriation names none in its commit line.
    TOrdemServico empty;
    // An order with no appropriations still commits and returns true; its commit line has an empty
    // code, hence the two spaces.
    empty.FCd_Cotacao = "96001";
    EXPECT_EQ(upload({empty}), true);
    EXPECT_TRUE(logged("Commit - Apropriação  processada com êxito !"));
}

}  // namespace
}  // namespace dero::methods::field_service::test
