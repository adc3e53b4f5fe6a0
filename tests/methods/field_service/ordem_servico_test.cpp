/*
 * Checks the service-order list that a technician downloads. The fixture builds technician 960,
 * three services that differ in their status-control flag, new-style quotations in several
 * approval states, an old quotation and a quote-order, plus appropriations with work intervals and
 * the equipment tied to the documents. The helpers insert these rows and call
 * GetJSONListaOrdemServico. The tests check which lines appear under the all-orders switch, the
 * document code and the status parameter, what a listed order carries, how its signature file is
 * read, and that the count, the windows, the log and a row-by-row read all agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "demo/pictures.hpp"
#include "media/base64.hpp"
#include "methods/field_service/field_service.hpp"
#include "methods/field_service/service_fixture.hpp"
#include "transfer/utOrdemServico.hpp"

namespace dero::methods::field_service::test {
namespace {

namespace json = boost::json;

// Technician 960 (961 is another one), qualified for three services that
// differ in the status control: 9601 'S', 9602 'N', 9603 none.
//
//   new-style quotation 96001, approved and through the approved status:
//     9600011 (9601) nobody's      9600012 (9602) nobody's
//     9600013 (9603) nobody's      9600014 (9602) his: one closed, one open
//     9600015 (9602) 961's         9600016 (9602) his, closed
//   new-style quotation 96002, approved but never through the approved status:
//     9600021 (9601) nobody's      9600022 (9602) nobody's
//     9600023 (9601) his
//   new-style quotation 96005, through the approved status but not approved:
//     9600051 (9601) nobody's
//   new-style quotation 96006, cancelled: 9600061 (9602) his
//   quotation 96003: 9600031 his, 9600032 his but closed, 9600033 961's
//   quote-order 96004: 9600041 his twice (the later planned has the lower code)
class OrderList : public FieldServiceOverHttp {
  protected:
    OrderList() {
        // Set before any test writes a signature file, because the stored signature names are
        // resolved below this folder.
        pictures_ = context().working_folder / "Imagens" / "Servicos";
        for (const std::string& sql : std::vector<std::string>{
                 "INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE, APRO_SERVICO, "
                 "AO_MOBILE_TODAS_ORDENS) VALUES (960, 'Técnico', 'S', 'S', 'N')",
                 "INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE, APRO_SERVICO) "
                 "VALUES (961, 'Outro técnico', 'S', 'S')",
                 "INSERT INTO INDICE (CD_INDICE, DS_INDICE) VALUES (960, 'Manutenção')",
                 "INSERT INTO SERVICO (CD_SERVICO, DS_SERVICO, CD_INDICE, AO_MUDA_STATUS_CONTROLE) "
                 "VALUES (9601, 'Instalação', 960, 'S')",
                 "INSERT INTO SERVICO (CD_SERVICO, DS_SERVICO, CD_INDICE, AO_MUDA_STATUS_CONTROLE) "
                 "VALUES (9602, 'Revisão', 960, 'N')",
                 "INSERT INTO SERVICO (CD_SERVICO, DS_SERVICO, CD_INDICE) "
                 "VALUES (9603, 'Visita', 960)",
                 "INSERT INTO SERVICO_OPERADOR (CD_SERVICO, CD_OPERADOR) VALUES (9601, 960)",
                 "INSERT INTO SERVICO_OPERADOR (CD_SERVICO, CD_OPERADOR) VALUES (9602, 960)",
                 "INSERT INTO SERVICO_OPERADOR (CD_SERVICO, CD_OPERADOR) VALUES (9603, 960)",
                 "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, SOBRENOME, APELIDO) "
                 "VALUES (960001, 'Maria', 'Souza', NULL)",
                 "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, SOBRENOME, APELIDO) "
                 "VALUES (960002, 'José', 'Lima', 'Oficina do Zé')",
                 "INSERT INTO ENDERECO (NREG, CD_CLIENTE, TP_ENDERECO, DS_ENDERECO, NR_ENDERECO, "
                 "BAIRRO, CIDADE, ESTADO, CEP) VALUES (960001, 960001, 1, 'Rua A', '7', 'Centro', "
                 "'Campinas', 'SP', '13000-000')",
                 "INSERT INTO CONTATO (NREG, CD_CLIENTE, NO_CONTATO, TELEFONE) "
                 "VALUES (960001, 960001, 'Ana', '(19) 3333-0000')",
             })
            run(sql);
        // The third argument goes into APROVADA_REPROVADA_POR as written, so "NULL" leaves the
        // quotation unapproved. The fourth argument picks status 3 or 2, so 96001 is approved with
        // status 3 and 96005 has status 3 but is not approved.
        new_quotation(96001, 960001, "1", true);
        new_quotation(96002, 960002, "1", false);
        new_quotation(96005, 960001, "NULL", true);
        new_quotation(96006, 960001, "NULL", false);
        run("UPDATE COTACAO_NEW SET AO_CANCELADO = 'S' WHERE CD_COTACAO = 96006");
        // These four values feed FEndereco, FNo_Contato, FPlaca and FObservacao of the 96001 lines
        // that WhatAnOrderCarries checks.
        run("UPDATE COTACAO_NEW SET NREG_ENDERECO_ENTREGA = 960001, CD_CONTATO = 960001, "
            "PLACA = 'ABC1D23', OBSERVACAO = 'Portão azul' WHERE CD_COTACAO = 96001");
        // Each line's sequence is its NREG modulo 10, so 9600014 becomes sequence 4.
        line("SERVICOS_COTACAO_NEW", "CD_COTACAO", 96001, 9600011, 9601);
        line("SERVICOS_COTACAO_NEW", "CD_COTACAO", 96001, 9600012, 9602);
        line("SERVICOS_COTACAO_NEW", "CD_COTACAO", 96001, 9600013, 9603);
        line("SERVICOS_COTACAO_NEW", "CD_COTACAO", 96001, 9600014, 9602);
        line("SERVICOS_COTACAO_NEW", "CD_COTACAO", 96001, 9600015, 9602);
        line("SERVICOS_COTACAO_NEW", "CD_COTACAO", 96001, 9600016, 9602);
        line("SERVICOS_COTACAO_NEW", "CD_COTACAO", 96002, 9600021, 9601);
        line("SERVICOS_COTACAO_NEW", "CD_COTACAO", 96002, 9600022, 9602);
        line("SERVICOS_COTACAO_NEW", "CD_COTACAO", 96002, 9600023, 9601);
        line("SERVICOS_COTACAO_NEW", "CD_COTACAO", 96005, 9600051, 9601);
        line("SERVICOS_COTACAO_NEW", "CD_COTACAO", 96006, 9600061, 9602);
        run("INSERT INTO COTACAO (CD_COTACAO, DT_COTACAO, CD_CLIENTE) VALUES (96003, SYSDATE, "
            "960001)");
        // Old-style lines go into SERVICOS_COTACAO instead, and the appropriations below mark them
        // with kind "C".
        line("SERVICOS_COTACAO", "CD_COTACAO", 96003, 9600031, 9602);
        line("SERVICOS_COTACAO", "CD_COTACAO", 96003, 9600032, 9602);
        line("SERVICOS_COTACAO", "CD_COTACAO", 96003, 9600033, 9602);
        run("INSERT INTO ORCAMENTO (CD_ORCAMENTO, CD_SEQUENCIA, DT_ORCAMENTO, CD_CLIENTE) VALUES "
            "(96004, 1, SYSDATE, 960002)");
        // The quote-order line needs both the quote code and its sequence 1 to match the ORCAMENTO
        // row inserted above.
        run("INSERT INTO SERVICOS_ORCAMENTO (NREG, CD_ORCAMENTO, CD_SEQUENCIA_ORC, CD_SEQUENCIA, "
            "CD_SERVICO, QTD_HORAS) VALUES (9600041, 96004, 1, 1, 9602, 1.5)");

        // Appropriations: code, line, kind, technician, planned start day, closed, signature.
        appropriation(960101, 9600014, "S", 960, "01/12/2026 08:00:00", "S",
                      "assinatura_velha.jpg");
        appropriation(960102, 9600014, "S", 960, "02/12/2026 08:00:00", "N", "assinatura.jpg");
        appropriation(960103, 9600015, "S", 961, "02/12/2026 08:00:00", "N", "");
        appropriation(960104, 9600016, "S", 960, "02/12/2026 08:00:00", "S", "");
        appropriation(960105, 9600023, "S", 960, "03/12/2026 08:00:00", "N", "");
        appropriation(960106, 9600061, "S", 960, "03/12/2026 08:00:00", "N", "");
        appropriation(960107, 9600031, "C", 960, "03/12/2026 08:00:00", "N", "");
        appropriation(960108, 9600032, "C", 960, "03/12/2026 08:00:00", "S", "");
        appropriation(960109, 9600033, "C", 961, "03/12/2026 08:00:00", "N", "");
        // 960111 is inserted before 960110 but is planned a day later, which lets the test show
        // that the appropriations come out by planned start and not by code.
        appropriation(960111, 9600041, "O", 960, "05/12/2026 08:00:00", "N", "");
        appropriation(960110, 9600041, "O", 960, "04/12/2026 08:00:00", "N", "");
        // His open appropriation on 9600014: one interval closed, a later one open.
        run("INSERT INTO HORA_TRAB_SERV_ORC (NREG, CD_SERV_APRO_ORC, HORA_INI, HORA_FIM, "
            "LATITUDE_INI, LONGITUDE_INI, LATITUDE_FIM, LONGITUDE_FIM, JUSTIFICATIVA) VALUES "
            "(960202, 960102, TO_DATE('02/12/2026 13:00:00', 'DD/MM/YYYY HH24:MI:SS'), NULL, "
            "'-22.9', '-47.0', NULL, NULL, 'Retorno')");
        // The closed interval has the lower code but is inserted after the open one, so the
        // expected order earliest-first is not simply insertion order.
        run("INSERT INTO HORA_TRAB_SERV_ORC (NREG, CD_SERV_APRO_ORC, HORA_INI, HORA_FIM, "
            "LATITUDE_INI, LONGITUDE_INI, LATITUDE_FIM, LONGITUDE_FIM, JUSTIFICATIVA) VALUES "
            "(960201, 960102, TO_DATE('02/12/2026 08:30:00', 'DD/MM/YYYY HH24:MI:SS'), "
            "TO_DATE('02/12/2026 11:45:00', 'DD/MM/YYYY HH24:MI:SS'), '-22.9', '-47.0', "
            "'-22.8', '-47.1', NULL)");

        // Equipment: two assets of the customer on 96001 (the lower serial
        // number wins), one of another customer, and a device; a device only
        // on 96002.
        for (const char* sql : {
                 "INSERT INTO MARCAS (CD_MARCA, DS_MARCA) VALUES (960, 'Bosch')",
                 "INSERT INTO MODELOS (CD_MODELO, DS_MODELO) VALUES (960, 'GSB 13')",
                 "INSERT INTO SERVICOS_INFORMADO_COTACAO_NEW (NREG, CD_CLIENTE, CD_NUMERO_SERIE, "
                 "CD_MODELO, CD_MARCA) VALUES (960301, 960001, 'PAT-9', 960, 960)",
                 "INSERT INTO SERVICOS_INFORMADO_COTACAO_NEW (NREG, CD_CLIENTE, CD_NUMERO_SERIE, "
                 "CD_MODELO, CD_MARCA) VALUES (960302, 960001, 'PAT-1', 960, 960)",
                 "INSERT INTO SERVICOS_INFORMADO_COTACAO_NEW (NREG, CD_CLIENTE, CD_NUMERO_SERIE, "
                 "CD_MODELO, CD_MARCA) VALUES (960303, 960002, 'PAT-0', 960, 960)",
                 "INSERT INTO ITENS_NUMERO_SERIE (CD_ITENS_NUMERO_SERIE, CD_COTACAO, "
                 "CD_SERV_INFO_COT_NEW, DEFEITO) VALUES (960301, 96001, 960301, 'Não liga')",
                 "INSERT INTO ITENS_NUMERO_SERIE (CD_ITENS_NUMERO_SERIE, CD_COTACAO, "
                 "CD_SERV_INFO_COT_NEW, DEFEITO) VALUES (960302, 96001, 960302, 'Ruído')",
                 "INSERT INTO ITENS_NUMERO_SERIE (CD_ITENS_NUMERO_SERIE, CD_COTACAO, "
                 "CD_SERV_INFO_COT_NEW, DEFEITO) VALUES (960303, 96001, 960303, 'Outro cliente')",
                 "INSERT INTO TELEFONIA (NREG, MARCA, MODELO) VALUES (960401, 'Samsung', 'A10')",
                 "INSERT INTO TELEFONIA (NREG, MARCA, MODELO) VALUES (960402, 'Motorola', 'G5')",
                 "INSERT INTO COTACAO_NEW_TELEFONIA (CD_COTACAO, NREG_TELEFONIA) VALUES (96001, "
                 "960401)",
                 "INSERT INTO COTACAO_NEW_TELEFONIA (CD_COTACAO, NREG_TELEFONIA) VALUES (96002, "
                 "960402)",
             })
            run(sql);
    }

    // The status row's key is the quotation code times ten, for example 96001 gives 960010, so
    // every quotation gets a distinct status row.
    void new_quotation(int code, int customer, const char* approved_by, bool approved_status) {
        run("INSERT INTO COTACAO_NEW (CD_COTACAO, DT_COTACAO, CD_CLIENTE, "
            "APROVADA_REPROVADA_POR) VALUES (" +
            std::to_string(code) + ", SYSDATE, " + std::to_string(customer) + ", " + approved_by +
            ")");
        run("INSERT INTO STATUS_COTACAO_NEW (CD_STATUS_COTACAO_NEW, CD_COTACAO, CD_STATUS) "
            "VALUES (" +
            std::to_string(code * 10) + ", " + std::to_string(code) + ", " +
            (approved_status ? "3" : "2") + ")");
    }
    // Every line is given 2.5 hours, which the order reports as FQtd_Horas_Tratada "02:30".
    void line(const std::string& table, const std::string& key, int document, int nreg,
              int servico) {
        run("INSERT INTO " + table + " (NREG, " + key +
            ", CD_SEQUENCIA, CD_SERVICO, QTD_HORAS) VALUES (" + std::to_string(nreg) + ", " +
            std::to_string(document) + ", " + std::to_string(nreg % 10) + ", " +
            std::to_string(servico) + ", 2.5)");
    }
    // The planned end is the start plus 1/6 of a day, which is four hours, so an 08:00 start is
    // planned to end at 12:00. An empty signature is bound as NULL and not as an empty string.
    void appropriation(int code, int nreg, const char* tipo, int operador, const char* start,
                       const char* closed, const std::string& signature) {
        run("INSERT INTO APRO_SERV_ORC (CD_SERV_APRO_ORC, NREG, TIPO, CD_OPERADOR, DT_INI_PREV, "
            "DT_FIM_PREV, AO_ENCERRADO, IMAGEM_ASSINATURA) VALUES (:C, :N, :T, :O, "
            "TO_DATE(:S, 'DD/MM/YYYY HH24:MI:SS'), TO_DATE(:S, 'DD/MM/YYYY HH24:MI:SS') + 1/6, "
            ":E, :A)",
            {{"C", db::Value(code)},
             {"N", db::Value(nreg)},
             {"T", tipo},
             {"O", db::Value(operador)},
             {"S", start},
             {"E", closed},
             {"A", signature.empty() ? db::Value() : db::Value(signature)}});
    }
    void set_parameter(const std::string& key, const std::string& value) {
        run("UPDATE PARAMETRO SET VALOR = :V WHERE CHAVE = :K", {{"V", value}, {"K", key}});
    }

    // The URL puts operator, kind, document code, first and last in that order. The defaults give
    // technician 960, every document and window 1..1000, and an empty code leaves an empty path
    // segment.
    json::value list(const std::string& operador = "960", const std::string& code = "",
                     const std::string& tipo = "I", int first = 1, int last = 1000) {
        return result_of(get("GetJSONListaOrdemServico/x/" + operador + "/" + tipo + "/" + code +
                             "/" + std::to_string(first) + "/" + std::to_string(last)));
    }
    static std::vector<std::string> nregs(const json::value& list) {
        std::vector<std::string> out;
        if (!list.is_null())
            for (const auto& o : list.at("fields").at("FListaOrdemServico").as_array())
                out.emplace_back(o.at("fields").at("FNreg").as_string());
        return out;
    }
    // Returns a pointer into the given list, so that list must outlive the result. It returns
    // nullptr when no order has that NREG.
    static const json::object* order(const json::value& list, const std::string& nreg) {
        for (const auto& o : list.at("fields").at("FListaOrdemServico").as_array())
            if (o.at("fields").at("FNreg").as_string() == nreg)
                return &o.at("fields").as_object();
        return nullptr;
    }
    // Throws if the field is missing or is not a string, which fails the test at that point.
    static std::string text(const json::object& o, const char* field) {
        return std::string(o.at(field).as_string());
    }

    std::filesystem::path pictures_;
};

TEST_F(OrderList, WhichLinesTheTechnicianSees) {
    const struct {
        const char* all_orders;  // OPERADOR.AO_MOBILE_TODAS_ORDENS
        const char* code;        // vCdOrdemServico
        const char* rule;        // TRABALHA_APROPRIACAO_STATUS
        std::vector<std::string> expected;
    } cases[] = {
        {"N", "", "N", {"9600014", "9600023", "9600031", "9600041"}},
        {"S",
         "",
         "N",
         {"9600011", "9600012", "9600013", "9600014", "9600021", "9600022", "9600023", "9600031",
          "9600041", "9600051"}},
        {"N",
         "96001",
         "N",
         {"9600011", "9600012", "9600013", "9600014", "9600015", "9600031", "9600041"}},
        {"S", "96002", "N", {"9600021", "9600022", "9600023", "9600031", "9600041"}},
        // The status rule: 'S' services wait for the approval and the approved
        // status; 'N' ones do not; those without a value are left out.
        {"N", "", "S", {"9600014", "9600031", "9600041"}},
        {"S", "", "S", {"9600011", "9600012", "9600014", "9600022", "9600031", "9600041"}},
        {"N", "96001", "S", {"9600011", "9600012", "9600014", "9600015", "9600031", "9600041"}},
        {"", "96005", "S", {"9600031", "9600041"}},
        {"", "96005", "N", {"9600051", "9600031", "9600041"}},
    };
    for (const auto& c : cases) {
        run("UPDATE OPERADOR SET AO_MOBILE_TODAS_ORDENS = :V WHERE CD_OPERADOR = 960",
            {{"V", c.all_orders}});
        set_parameter("TRABALHA_APROPRIACAO_STATUS", c.rule);
        auto expected = c.expected;
        // The expected lists are written unsorted, with 9600051 ahead of 9600031, while the reply
        // comes in NREG order, so they are sorted first.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(nregs(list("960", c.code)), expected)
            << "switch " << c.all_orders << ", document " << c.code << ", rule " << c.rule;
    }
}

TEST_F(OrderList, WhatAnOrderCarries) {
    // The signature file must exist before the list is read, or the order carries an empty
    // signature.
    demo::write_file(pictures_ / "assinatura.jpg", demo::make_jpeg(40, 20, 7));
    const auto l = list();
    ASSERT_FALSE(l.is_null());

    // His line with one closed and one open appropriation: the open one,
    // its intervals earliest first, the newest signature.
    const auto* o = order(l, "9600014");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(text(*o, "FTipo"), "S");
    EXPECT_EQ(text(*o, "FCd_Cotacao"), "96001");
    EXPECT_EQ(text(*o, "FNo_Cliente"), "Maria Souza");
    EXPECT_EQ(text(*o, "FNo_Servico"), "Revisão");
    EXPECT_EQ(text(*o, "FNo_Indice"), "Manutenção");
    EXPECT_EQ(text(*o, "FQtd_Horas_Tratada"), "02:30");
    EXPECT_EQ(text(*o, "FObservacao"), "Portão azul");
    EXPECT_EQ(text(*o, "FPlaca"), "ABC1D23");
    EXPECT_EQ(text(*o, "FEndereco"), "Rua A, 7 - Centro - Campinas/SP - CEP: 13000-000");
    EXPECT_EQ(text(*o, "FNo_Contato"), "Ana");
    EXPECT_EQ(text(*o, "FApropriado_Outro_Operador"), "N");
    // Two assets of the customer are tied to 96001, and the lower serial PAT-1 is chosen over
    // PAT-9. The other customer's PAT-0 is not considered.
    EXPECT_EQ(text(*o, "FCd_Numero_Serie"), "PAT-1");
    EXPECT_EQ(text(*o, "FMarca"), "Bosch - GSB 13");
    EXPECT_EQ(text(*o, "FDefeito"), "Ruído");
    // The signature is the base64 of the file's bytes, read from the newest appropriation's stored
    // name.
    EXPECT_EQ(text(*o, "FImagem_Assinatura"), media::base64_encode(demo::make_jpeg(40, 20, 7)));
    EXPECT_EQ(text(*o, "FCodigo_Mobile"), "");
    const auto& apps = o->at("FOrdemServicoApropriado").as_array();
    // Only the open appropriation 960102 is listed. The closed 960101 on the same line is dropped.
    ASSERT_EQ(apps.size(), 1u);
    const auto& a = apps[0].at("fields");
    EXPECT_EQ(a.at("FCd_Serv_Apro_Orc"), "960102");
    EXPECT_EQ(a.at("FDt_Ini_Prev"), "02/12/2026 08:00:00");
    // The planned start plus the four hours added by the appropriation helper.
    EXPECT_EQ(a.at("FDt_Fim_Prev"), "02/12/2026 12:00:00");
    // The real start is the earliest interval's start, and the real end stays empty while an
    // interval is still open.
    EXPECT_EQ(a.at("FDt_Ini_Real"), "02/12/2026 08:30:00");
    EXPECT_EQ(a.at("FDt_Fim_Real"), "");
    EXPECT_EQ(a.at("FStatus"), "Em andamento");
    const auto& hours = a.at("FOrdemServicoHora").as_array();
    ASSERT_EQ(hours.size(), 2u);
    EXPECT_EQ(hours[0].at("fields").at("FCd_Ordem_Servico_Hora"), "960201");
    EXPECT_EQ(hours[0].at("fields").at("FHora_Fim"), "02/12/2026 11:45:00");
    EXPECT_EQ(hours[0].at("fields").at("FLatitude_Fim"), "-22.8");
    EXPECT_EQ(hours[1].at("fields").at("FCd_Ordem_Servico_Hora"), "960202");
    EXPECT_EQ(hours[1].at("fields").at("FHora_Inicio"), "02/12/2026 13:00:00");
    EXPECT_EQ(hours[1].at("fields").at("FHora_Fim"), "");
    EXPECT_EQ(hours[1].at("fields").at("FObservacao"), "Retorno");
    EXPECT_EQ(hours[1].at("fields").at("FNreg_Mobile"), "");

    // A quote-order line he holds twice: both, earliest planned first; the
    // nickname names the customer; no equipment.
    o = order(l, "9600041");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(text(*o, "FTipo"), "O");
    EXPECT_EQ(text(*o, "FCd_Cotacao"), "96004");
    // The nickname replaces the customer's name and surname when it is present.
    EXPECT_EQ(text(*o, "FNo_Cliente"), "Oficina do Zé");
    EXPECT_EQ(text(*o, "FMarca"), "");
    const auto& twice = o->at("FOrdemServicoApropriado").as_array();
    ASSERT_EQ(twice.size(), 2u);
    // 960110 comes first because it is planned earlier, even though its code is higher.
    EXPECT_EQ(twice[0].at("fields").at("FCd_Serv_Apro_Orc"), "960110");
    EXPECT_EQ(twice[1].at("fields").at("FCd_Serv_Apro_Orc"), "960111");
    // That appropriation has no work intervals, so the list of intervals is null rather than
    // empty.
    EXPECT_TRUE(twice[0].at("fields").at("FOrdemServicoHora").is_null());

    // A line with no customer's asset: the device.
    run("UPDATE OPERADOR SET AO_MOBILE_TODAS_ORDENS = 'S' WHERE CD_OPERADOR = 960");
    const auto all = list();
    o = order(all, "9600022");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(text(*o, "FCd_Numero_Serie"), "");
    // With no asset of the customer tied to 96002, make and model come from the device linked to
    // that quotation.
    EXPECT_EQ(text(*o, "FMarca"), "Motorola - G5");
    // A fixed text is sent when no defect is recorded.
    EXPECT_EQ(text(*o, "FDefeito"), "Não informado");
    EXPECT_TRUE(o->at("FOrdemServicoApropriado").is_null());

    // Another operator holds a line shown to him by the document.
    const auto one = list("960", "96001");
    o = order(one, "9600015");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(text(*o, "FApropriado_Outro_Operador"), "S");
    EXPECT_TRUE(o->at("FOrdemServicoApropriado").is_null());
}

TEST_F(OrderList, SignatureMissingUnreadableOrOutsideTheFolderIsSentEmpty) {
    const auto signature = [&] { return text(*order(list(), "9600014"), "FImagem_Assinatura"); };
    // With no file, the signature is sent empty and nothing is logged about it.
    EXPECT_EQ(signature(), "");  // no file
    const auto quiet = log_lines();
    EXPECT_TRUE(std::none_of(quiet.begin(), quiet.end(), [](const std::string& l) {
        return l.find("assinatura.jpg") != std::string::npos;
    }));

    const auto jpeg = demo::make_jpeg(16, 16, 3);
    // One file that is not a JPEG at all, and one that is a valid JPEG cut in half. Both must
    // count as unreadable.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'},
        std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2),
    };
    for (const auto& bytes : bad) {
        demo::write_file(pictures_ / "assinatura.jpg", bytes);
        EXPECT_EQ(signature(), "");
        const auto lines = log_lines();
        // The logged path joins the folder's generic string and the stored name with a backslash.
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "Assinatura não é uma imagem JPEG legível, enviada vazia: " +
                                (pictures_.generic_string() + "\\assinatura.jpg")),
                  lines.end());
    }

    // A stored name that climbs out of the folder counts as missing.
    demo::write_file(pictures_.parent_path() / "fora.jpg", jpeg);
    // The file exists one level above the folder, but a name that leads out of the folder is
    // treated as missing.
    run("UPDATE APRO_SERV_ORC SET IMAGEM_ASSINATURA = '..\\fora.jpg' WHERE CD_SERV_APRO_ORC = "
        "960102");
    EXPECT_EQ(signature(), "");
    // Found below the folder, "\" separating.
    std::filesystem::create_directories(pictures_ / "Apropriacoes" / "Assinatura");
    demo::write_file(pictures_ / "Apropriacoes" / "Assinatura" / "a.jpg", jpeg);
    // Backslashes in the stored name act as separators, so the nested file is found and encoded.
    run("UPDATE APRO_SERV_ORC SET IMAGEM_ASSINATURA = 'Apropriacoes\\Assinatura\\a.jpg' "
        "WHERE CD_SERV_APRO_ORC = 960102");
    EXPECT_EQ(signature(), media::base64_encode(jpeg));
}

TEST_F(OrderList, CountMatchesTheWindowsAndTheLog) {
    // With the switch on, technician 960 sees ten lines, the same ten as in the second case of
    // WhichLinesTheTechnicianSees.
    run("UPDATE OPERADOR SET AO_MOBILE_TODAS_ORDENS = 'S' WHERE CD_OPERADOR = 960");
    const auto count = list("960", "", "T", 0, 0);
    const auto& total = count.at("fields").at("FListaOrdemServico").as_array();
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0].at("fields").at("FQtd_Registro"), "10");
    EXPECT_EQ(total[0].at("fields").at("FNreg"), "");

    std::vector<std::string> windows;
    // Windows 1..3, 4..6, 7..9 and 10..12. The last one returns only the tenth line, and joined
    // together they must equal the full list in the same order.
    for (int first = 1; first <= 12; first += 3)
        for (const auto& n : nregs(list("960", "", "I", first, first + 2)))
            windows.push_back(n);
    EXPECT_EQ(windows, nregs(list("960", "", "A", 0, 0)));
    EXPECT_EQ(windows.size(), 10u);
    EXPECT_TRUE(std::is_sorted(windows.begin(), windows.end()));
    // A window that starts past the tenth line gives null.
    EXPECT_TRUE(list("960", "", "I", 11, 20).is_null());

    const auto lines = log_lines();
    const std::vector<std::string> head(lines.begin(), lines.begin() + 4);
    EXPECT_EQ(head, (std::vector<std::string>{
                        "Sincroniza todas as ordens: S",
                        "Preparando para receber ordens de serviço. Total: 10",
                        "Ordem Serviço - Processo Finalizado.", "----------------------------"}));
    EXPECT_EQ(lines.at(4), "Sincroniza todas as ordens: S");
    EXPECT_EQ(lines.at(5), "Obtendo ordem de serviço: 96001");

    // A technician nobody knows sees nothing; a code that is not a number is
    // refused.
    EXPECT_TRUE(list("999999").is_null());
    // A non-numeric operator code is refused with 400 and not treated as an unknown technician.
    EXPECT_EQ(get("GetJSONListaOrdemServico/x/abc/I//1/10").status, 400);
}

TEST_F(OrderList, WindowedChildrenAreThoseReadOrderByOrder) {
    demo::write_file(pictures_ / "assinatura.jpg", demo::make_jpeg(40, 20, 7));
    run("UPDATE OPERADOR SET AO_MOBILE_TODAS_ORDENS = 'S'");
    std::vector<std::string> technicians = {"960"};
    // Operators below 900 that appropriate services come from the demo data, so the comparison
    // also runs over a larger set than the fixture's.
    const auto demo_technicians = db().query(
        "SELECT CD_OPERADOR FROM OPERADOR WHERE APRO_SERVICO = 'S' AND CD_OPERADOR < 900");
    for (const auto& row : demo_technicians.rows)
        technicians.push_back(row[0].to_text());
    ASSERT_GT(technicians.size(), 1u);
    for (const auto& operador : technicians) {
        // The two windows overlap and the second one runs past the end, so the paths through the
        // first row, the middle and the end are all compared.
        for (const auto& [first, last] : {std::pair{1, 4}, std::pair{3, 200}}) {
            const auto windowed =
                GetListaOrdemServico(module(), "x", operador, "I", "", first, last);
            const auto per_row =
                GetListaOrdemServicoPorLinha(module(), "x", operador, "I", "", first, last);
            // Both results are compared as their serialized JSON, so any difference in an order or
            // its children fails the test.
            EXPECT_EQ(transfer::OrdemServicoToJSON(windowed), transfer::OrdemServicoToJSON(per_row))
                << operador << " " << first;
        }
    }
}

}  // namespace
}  // namespace dero::methods::field_service::test
