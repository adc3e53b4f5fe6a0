// The delivery list over HTTP on the delivery world: what a carrier gets
// (documents of each kind, addresses, suppliers, notes, items net of other
// deliveries and returns, volumes and contents), counts and windows, the
// sent-to-mobile marks, and the item statement's text.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "methods/deliveries/deliveries.hpp"
#include "methods/deliveries/delivery_fixture.hpp"
#include "transfer/json_writer.hpp"

namespace dero::methods::deliveries::test {
namespace {

namespace json = boost::json;

using DeliveryList = DeliveryWorld;

const std::string kAll = "GetJSONListaLogistica/x/990/A/0/0";

// Linear search on the string code. On a miss it records a failure and returns an empty object, so
// the caller's next at() throws instead of reading garbage.
json::object by_code(const json::array& deliveries, const std::string& code) {
    for (const auto& d : deliveries)
        if (d.at("FCd_Logistica") == code.c_str())
            return d.as_object();
    ADD_FAILURE() << "no delivery " << code;
    return {};
}

// The fields of the objects of an array field, in order.
json::array fields_of(const json::object& owner, const char* array) {
    json::array out;
    // A null array and an empty array both give an empty result, so the checks below accept either
    // form of "no children".
    if (owner.at(array).is_null())
        return out;
    for (const auto& o : owner.at(array).as_array())
        out.push_back(o.at("fields"));
    return out;
}

// Delivery 99004 is absent because it is still awaiting designation ('P') and has no carrier.
TEST_F(DeliveryList, DeliveriesOfEachKind) {
    const auto deliveries = rows(get(kAll), "FListaLogistica");
    // 99005 is designated too, but its customer has no address.
    ASSERT_EQ(deliveries.size(), 3u);
    EXPECT_EQ(deliveries[0].at("FCd_Logistica"), "99001");
    EXPECT_EQ(deliveries[1].at("FCd_Logistica"), "99002");
    EXPECT_EQ(deliveries[2].at("FCd_Logistica"), "99003");

    struct Expected {
        std::string code, address, supplier, note_start;
        std::size_t note_length;
    };
    const std::string long_note = "S" + std::string(249, 'x');
    // For 99003, the customer's delivery address 99103 is chosen over the commercial address
    // 99102, and the supplier matches the customer's own supplier 99002. The stock exit's
    // 300-character note is cut to 250 characters, "S" plus 249 x's, and its designation note does
    // not appear.
    for (const Expected& e : std::vector<Expected>{
             {"99001", "99101", "99001", "Obs orçamento\rNota 1", 0},
             {"99002", "99101", "", "\r", 0},  // no note of the document: the CR leads
             {"99003", "99103", "99002", long_note, 250},
         }) {
        SCOPED_TRACE(e.code);
        const auto d = by_code(deliveries, e.code);
        EXPECT_EQ(d.at("FNreg_Endereco"), e.address.c_str());
        EXPECT_EQ(d.at("FCd_Fornecedor"), e.supplier.c_str());
        EXPECT_EQ(d.at("FObs_Designacao"), e.note_start.c_str());
        EXPECT_EQ(d.at("FCd_Transportadora"), "990");
        EXPECT_EQ(d.at("FStatus"), "D");
        // Outside mode T the count field is sent empty.
        EXPECT_EQ(d.at("FQtd_Registro"), "");
        EXPECT_TRUE(d.at("FLogisticaFoto").is_null() || d.at("FLogisticaFoto").as_array().empty());
    }
    const auto rp = by_code(deliveries, "99001");
    // The pickup request number comes from CD_RETIRADA of delivery 99001.
    EXPECT_EQ(rp.at("FCd_Retirada"), "99901");
}

// A NULL check number comes back as "0", and a delivery without items or volumes (99002) gives
// empty arrays.
TEST_F(DeliveryList, ItemsVolumesAndContents) {
    const auto deliveries = rows(get(kAll), "FListaLogistica");
    const auto budget = by_code(deliveries, "99001");
    // Line 99501 sold 10: 3 go with delivery 99004 (type 'C') and 1 came back.
    EXPECT_EQ(json::serialize(fields_of(budget, "FItensLogistica")),
              R"([{"FNreg_Itens":"99501","FNreg_Conferencia":"501","FCd_Produto":"DL-1",)"
              R"("FNo_Produto":"Produto Um","FQuantidade":"6","FQuantidade_Original":"6",)"
              R"("FCd_Item_Logistica":"99011"},)"
              R"({"FNreg_Itens":"99502","FNreg_Conferencia":"0","FCd_Produto":"DL-2",)"
              R"("FNo_Produto":"Produto Dois","FQuantidade":"4","FQuantidade_Original":"4",)"
              R"("FCd_Item_Logistica":"99012"}])");
    const auto volumes = fields_of(budget, "FVolumeLogistica");
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0].at("FCodigo_Barra"), "VOL-A");
    EXPECT_EQ(json::serialize(fields_of(volumes[0].as_object(), "FVolumeItensLogistica")),
              R"([{"FCd_Volume_Itens_Logistica":"99111","FCd_Item_Logistica":"99011",)"
              R"("FQuantidade":"2"},{"FCd_Volume_Itens_Logistica":"99112",)"
              R"("FCd_Item_Logistica":"99012","FQuantidade":"1"}])");
    EXPECT_EQ(volumes[1].at("FCodigo_Barra"), "VOL-B");
    EXPECT_TRUE(fields_of(volumes[1].as_object(), "FVolumeItensLogistica").empty());

    const auto sale = by_code(deliveries, "99002");
    EXPECT_TRUE(fields_of(sale, "FItensLogistica").empty());
    EXPECT_TRUE(fields_of(sale, "FVolumeLogistica").empty());

    const auto exit = fields_of(by_code(deliveries, "99003"), "FItensLogistica");
    ASSERT_EQ(exit.size(), 1u);
    // Decimal quantities use a comma, so 2.5 becomes "2,5".
    EXPECT_EQ(exit[0].at("FQuantidade_Original"), "2,5");

    // Counted by volume: every item starts at 0.
    run("UPDATE PARAMETRO SET VALOR = 'S' WHERE CHAVE = 'UTILIZA_VOLUME_LOGISTICA'");
    // With volume counting on, FQuantidade drops to 0 while FQuantidade_Original keeps the net
    // amount, 10 - 3 - 1 = 6.
    const auto by_volume =
        fields_of(by_code(rows(get(kAll), "FListaLogistica"), "99001"), "FItensLogistica");
    ASSERT_EQ(by_volume.size(), 2u);
    EXPECT_EQ(by_volume[0].at("FQuantidade"), "0");
    EXPECT_EQ(by_volume[0].at("FQuantidade_Original"), "6");
}

TEST_F(DeliveryList, CountWindowsAndPastTheEnd) {
    // Mode T returns a single object carrying only the total, 3 listable deliveries.
    EXPECT_EQ(field(get("GetJSONListaLogistica/x/990/T/0/0"), "FListaLogistica", "FQtd_Registro"),
              std::vector<std::string>{"3"});
    const std::string all = get(kAll).body;
    std::vector<std::string> codes;
    // The windows 1/2 and 3/4 are read; the second holds only 99003. Joined, they give each
    // delivery once, in code order.
    for (int first = 1; first <= 3; first += 2) {
        for (const auto& d : rows(get("GetJSONListaLogistica/x/990/I/" + std::to_string(first) +
                                      "/" + std::to_string(first + 1)),
                                  "FListaLogistica"))
            codes.emplace_back(d.at("FCd_Logistica").as_string());
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"99001", "99002", "99003"}));
    // A window that starts past the last delivery (4 > 3) gives a null result, not an empty array.
    EXPECT_EQ(get("GetJSONListaLogistica/x/990/I/4/10").body, R"({"result":[null]})");
    // Carrier 992 has no deliveries: mode A gives null, while mode T still answers with a count of
    // "0".
    EXPECT_EQ(get("GetListaLogistica/x/992/A/0/0").body, R"({"result":[null]})");
    EXPECT_EQ(field(get("GetListaLogistica/x/992/T/0/0"), "FListaLogistica", "FQtd_Registro"),
              std::vector<std::string>{"0"});
}

// Read per window (one statement per kind of children) or delivery by
// delivery, the list is the same document.
TEST_F(DeliveryList, PerWindowEqualsPerDelivery) {
    for (const char* volumes : {"N", "S"}) {
        run("UPDATE PARAMETRO SET VALOR = :V WHERE CHAVE = 'UTILIZA_VOLUME_LOGISTICA'",
            {{"V", db::Value(volumes)}});
        // The windows cover all three deliveries, a single middle one, and the first one, each
        // with volume counting off and then on.
        for (auto [first, last] : {std::pair{1, 3}, std::pair{2, 2}, std::pair{1, 1}}) {
            // Both functions are called directly on module(), not over HTTP.
            const auto batched = GetListaLogistica(module(), "", "990", "I", first, last);
            const auto one_by_one =
                GetListaLogisticaPorEntrega(module(), "", "990", "I", first, last);
            // Without this check, two null results would compare equal and the test would pass
            // without comparing anything.
            ASSERT_TRUE(batched);
            EXPECT_EQ(transfer::to_json(batched), transfer::to_json(one_by_one));
        }
    }
}

TEST_F(DeliveryList, SentMarks) {
    // A delivery counts as sent only when it has both a sync time and AO_MOBILE = 'S'.
    const std::string marked =
        "SELECT CD_LOGISTICA FROM LOGISTICA WHERE DT_SINCRONISMO_MOBILE IS NOT NULL AND"
        " AO_MOBILE = 'S' AND CD_LOGISTICA BETWEEN 99001 AND 99005 ORDER BY 1";
    get("GetListaLogistica/x/990/T/0/0");
    EXPECT_TRUE(column(marked).empty());  // counting marks nothing

    get("GetListaLogistica/x/990/I/1/1");
    // Only the delivery inside window 1/1 is marked.
    EXPECT_EQ(column(marked), std::vector<std::string>{"99001"});

    // A later download leaves the first download's time.
    run("UPDATE LOGISTICA SET DT_SINCRONISMO_MOBILE = TO_DATE('01/02/2020 10:00:00',"
        " 'DD/MM/YYYY HH24:MI:SS') WHERE CD_LOGISTICA = 99001");
    const std::string first = scalar(
        "SELECT DT_SINCRONISMO_MOBILE FROM LOGISTICA WHERE"
        " CD_LOGISTICA = 99001");
    get("GetListaLogistica/x/990/A/0/0");
    // Only the three listed deliveries are marked; 99004 and 99005 never appear in the list.
    EXPECT_EQ(column(marked), (std::vector<std::string>{"99001", "99002", "99003"}));
    EXPECT_EQ(scalar("SELECT DT_SINCRONISMO_MOBILE FROM LOGISTICA WHERE CD_LOGISTICA = 99001"),
              first);
}

TEST_F(DeliveryList, FailedCallMarksNothing) {
    // The counter sale's items cannot be read: its view is gone.
    sqlite3* raw = nullptr;
    // The view is dropped through a separate SQLite connection to the server's database file, so
    // reading the counter sale 99002 fails partway through the list.
    ASSERT_EQ(sqlite3_open((context().working_folder / "demo.db").string().c_str(), &raw),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "DROP VIEW \"V_DETALHES_VB_LOGISTICA\"", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    const auto reply = get("GetListaLogistica/x/990/A/0/0");
    EXPECT_NE(reply.status, 200);
    // Delivery 99001 comes before 99002 in the list, yet it has no sync time either, so no
    // delivery is marked when the call fails.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LOGISTICA WHERE DT_SINCRONISMO_MOBILE IS NOT NULL AND"
                     " CD_LOGISTICA BETWEEN 99001 AND 99005"),
              "0");
}

// The count call logs the total and the end lines; the window call logs one line per delivery,
// with its type and document code, but no total.
TEST_F(DeliveryList, LogLines) {
    clear_log();
    get("GetListaLogistica/x/990/T/0/0");
    get("GetListaLogistica/x/990/I/1/2");
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "Preparando para receber logísticas. Total: 3",
                               "Logística - Processo Finalizado.",
                               "----------------------------",
                               "Obtendo logística: 99001 - Tipo: O - Código: 99501",
                               "Obtendo logística: 99002 - Tipo: V - Código: 99601",
                               "Logística - Processo Finalizado.",
                               "----------------------------",
                           }));
}

// The item statement of one delivery as text: its values quoted, the view
// of its type; run as it stands it gives the list's items.
TEST_F(DeliveryList, ItemStatementText) {
    // The path carries the delivery, its type and the document code.
    const auto reply = get("RetornaSQLItensLogistica/99001/O/99501");
    ASSERT_EQ(reply.status, 200) << reply.body;
    // The reply's single result is the statement text itself.
    const std::string sql(json::parse(reply.body).at("result").at(0).as_string());
    EXPECT_NE(sql.find("V_DETALHES_ORC_LOGISTICA B"), std::string::npos);
    EXPECT_NE(sql.find("L.CD_LOGISTICA = '99001'"), std::string::npos);
    EXPECT_NE(sql.find("D.TIPO = 'O'"), std::string::npos);
    // Running the returned text unchanged on the test database yields the two items of 99001.
    const auto items = db().query(sql);
    ASSERT_EQ(items.size(), 2u);
    std::vector<std::string> products{items.text(0, "CD_PRODUTO"), items.text(1, "CD_PRODUTO")};
    // Sorted because the statement's row order is not under test.
    std::sort(products.begin(), products.end());
    EXPECT_EQ(products, (std::vector<std::string>{"DL-1", "DL-2"}));

    // Types 'SE' and 'C' both read the stock exit view.
    for (const auto& [tipo, view] :
         std::vector<std::pair<std::string, std::string>>{{"V", "V_DETALHES_VB_LOGISTICA"},
                                                          {"T", "V_DETALHES_TRANSF_LOGISTICA"},
                                                          {"SE", "V_DETALHES_SAIDA_ESTOQUE"},
                                                          {"C", "V_DETALHES_SAIDA_ESTOQUE"}})
        EXPECT_NE(RetornaSQLItensLogistica("1", tipo, "2").find(view + " B"), std::string::npos)
            << tipo;
    // A single quote in a value is doubled inside the quoted literal.
    const std::string quoted = RetornaSQLItensLogistica("1'2", "O", "3");
    EXPECT_NE(quoted.find("L.CD_LOGISTICA = '1''2'"), std::string::npos);
}

}  // namespace
}  // namespace dero::methods::deliveries::test
