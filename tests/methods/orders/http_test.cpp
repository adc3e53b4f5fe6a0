#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "methods/orders/bind_orders.hpp"
#include "methods/orders/order_fixture.hpp"
#include "support/in_process_server.hpp"
#include "support/net_client.hpp"

namespace dero::methods::orders::test {
namespace {

using namespace std::chrono_literals;

const std::string kBase = "/datasnap/rest/TServerMethods1/";

// The order methods bound into the real method table behind the HTTP service.
class OrdersOverHttp : public OrderDatabase {
  protected:
    OrdersOverHttp() : server_(bind_order_methods, context()) {}

    ::dero::test::InProcessServer server_;
};

TEST_F(OrdersOverHttp, UploadReturnsTheNumberInItsVarParameter) {
    ::dero::test::HttpClient client(server_.http_port());
    Document d;
    d.itens = {item("T-1", "2", "10")};
    auto r = client.request("POST", kBase + "SincronizarPedido", order_json({d}));
    ASSERT_EQ(r.status, 200) << r.body;
    const auto result = boost::json::parse(r.body).at("result").as_array();
    ASSERT_EQ(result.size(), 2u) << r.body;
    EXPECT_EQ(result[1], true);
    const std::int64_t number = result[0].as_int64();
    EXPECT_EQ(count("COTACAO WHERE CD_COTACAO = :C", {{"C", db::Value(number)}}), 1);

    // Cancelled again by path parameters on the same session.
    r = client.get(kBase + "CancelaPedido/C/" + std::to_string(number) + "//1/901/desistiu",
                   {{"Pragma", "dssession=" + r.session_id()}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body, R"({"result":[true]})");

    // Unreadable JSON: the aborted call's error reply, the caller's mistake.
    r = client.request("POST", kBase + "SincronizarPedido", R"({"type":"x.Y","id":1,"fields":{}})");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, R"({"error":"Operation aborted"})");
}

}  // namespace
}  // namespace dero::methods::orders::test
