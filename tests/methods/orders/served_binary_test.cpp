// SincronizarPedido through the real server (dero-mobile serve) while its
// database file is taken away under it and put back.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <thread>

#include "methods/orders/order_fixture.hpp"
#include "support/net_client.hpp"
#include "support/server_process.hpp"

namespace dero::methods::orders::test {
namespace {

using namespace std::chrono_literals;
using ::dero::test::HttpClient;
using ::dero::test::HttpResponse;

const std::string kBase = "/datasnap/rest/TServerMethods1/";

class ServedOrders : public OrderDatabase {
  protected:
    ServedOrders() : http_(::dero::test::free_port()), tcp_(::dero::test::free_port()) {
        server_ = ::dero::test::serve_folder(dir_.path(), "sqlite:" + database_file().string(),
                                             http_, tcp_);
    }

    // /health once the start-up check is over (the transports listen before it ends).
    int health(HttpClient& client) {
        HttpResponse r;
        for (int i = 0; i < 200; ++i) {
            r = client.get("/health");
            if (r.body.find("not connected yet") == std::string::npos)
                break;
            std::this_thread::sleep_for(20ms);
        }
        return r.status;
    }

    ::dero::test::TempDir dir_;
    std::uint16_t http_, tcp_;
    std::unique_ptr<::dero::test::ChildProcess> server_;
};

// True when the reply is the upload's own True.
bool uploaded(const HttpResponse& r) {
    if (r.status != 200)
        return false;
    const auto result = boost::json::parse(r.body).at("result").as_array();
    return result.size() == 2 && result[1] == true;
}

TEST_F(ServedOrders, ADatabaseFileTakenAwayTakesNoUploadAndIsReportedUntilItIsBack) {
    HttpClient client(http_);
    Document d;
    d.itens = {item("T-1", "2", "10")};
    const std::string upload = order_json({d});
    auto upload_on = [&](const std::string& session) {
        std::map<std::string, std::string> headers;
        if (!session.empty())
            headers["Pragma"] = "dssession=" + session;
        return client.request("POST", kBase + "SincronizarPedido", upload, headers);
    };
    auto quotations = [&] { return count("COTACAO WHERE CD_CLIENTE = 900001"); };

    auto r = upload_on("");
    ASSERT_TRUE(uploaded(r)) << r.status << " " << r.body;
    const std::string session = r.session_id();
    EXPECT_EQ(health(client), 200);
    ASSERT_EQ(quotations(), 1);

    const auto file = database_file();
    const auto away = file.parent_path() / "away.db";
    std::filesystem::rename(file, away);

    r = upload_on(session);  // a session that had the file open
    EXPECT_FALSE(uploaded(r)) << r.body;
    r = upload_on("");  // a new session
    EXPECT_FALSE(uploaded(r)) << r.body;
    EXPECT_EQ(client.get("/health").status, 503);
    EXPECT_FALSE(std::filesystem::exists(file));  // no empty database was made in its place

    std::filesystem::rename(away, file);
    EXPECT_EQ(client.get("/health").status, 200);
    EXPECT_EQ(quotations(), 1);  // nothing of the refused uploads went anywhere
    r = upload_on(session);
    EXPECT_TRUE(uploaded(r)) << r.body;
    r = upload_on("");
    EXPECT_TRUE(uploaded(r)) << r.body;
    EXPECT_EQ(quotations(), 3);
}

}  // namespace
}  // namespace dero::methods::orders::test
