// The receiving methods behind the real HTTP service: the list's JSON twin
// by path parameters, and an upload posted as a handheld sends it.

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "methods/orders/order_fixture.hpp"
#include "methods/receiving/receiving.hpp"
#include "methods/receiving/receiving_rows.hpp"
#include "support/in_process_server.hpp"
#include "support/net_client.hpp"
#include "transfer/json_writer.hpp"
#include "transfer/utEspelho_Preenchido.hpp"

namespace dero::methods::receiving::test {
namespace {

// The route prefix shared by every call below.
const std::string kBase = "/datasnap/rest/TServerMethods1/";

// Builds the receiving test rows, then starts an in-process HTTP server that serves the receiving
// methods.
class ReceivingOverHttp : public orders::test::OrderDatabase {
  protected:
    // rows_ is declared before server_, so its constructor clears and seeds the tables before the
    // server starts.
    ReceivingOverHttp() : rows_(db()), server_(bind_receiving_methods, context()) {
        // One open entry at location 931 with one unchecked line of 10 units of R-M.
        rows_.entry(301, 931);
        rows_.line(3001, 301, "R-M", 10);
    }

    ReceivingRows rows_;
    ::dero::test::InProcessServer server_;
};

TEST_F(ReceivingOverHttp, DownloadCheckAndDownloadAgain) {
    ::dero::test::HttpClient client(server_.http_port());
    // Path segments fill the method's parameters in order: two empty texts, tipo I, then the
    // window 1 to 10.
    auto r = client.get(kBase + "GetJSONListaEspelho_Entrada///I/1/10");
    ASSERT_EQ(r.status, 200) << r.body;
    // The reply wraps the list in a result array.
    const auto list = boost::json::parse(r.body).at("result").as_array().at(0);
    const auto& entry = list.at("fields").at("FListaEspelho_Entrada").as_array().at(0);
    EXPECT_EQ(entry.at("fields").at("FNr_Entrada"), "301");

    const transfer::TListaEspelho_Preenchido check{
        {{"301", "10/12/2026 08:00:00", {{"3001", "10", "R-M", "N", {{"M-9", "10", ""}}}}}}};
    // The check is posted as JSON text, and the reply is true once it is accepted.
    r = client.request("POST", kBase + "SincronizarEspelho", transfer::to_json(check));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body, R"({"result":[true]})");

    // Checked: no longer offered.
    r = client.get(kBase + "GetJSONListaEspelho_Entrada///T/0/0");
    ASSERT_EQ(r.status, 200) << r.body;
    const auto count = boost::json::parse(r.body).at("result").as_array().at(0);
    // Once its line is checked the entry no longer qualifies, so the count drops to zero.
    EXPECT_EQ(count.at("fields")
                  .at("FListaEspelho_Entrada")
                  .as_array()
                  .at(0)
                  .at("fields")
                  .at("FQtd_Registro"),
              "0");
}

}  // namespace
}  // namespace dero::methods::receiving::test
