#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "db/error.hpp"
#include "server/rpc/typed_binder.hpp"
#include "server/session/session_manager.hpp"
#include "server/transports/rpc_server.hpp"
#include "support/fake_database.hpp"
#include "support/net_client.hpp"
#include "support/temp_dir.hpp"

namespace dero::server::transports {
namespace {

using namespace std::chrono_literals;
using test::FramedClient;
using test::HttpClient;

const std::string kBase = "/datasnap/rest/TServerMethods1/";

// A server on free ports with a few test handlers bound to real rows.
class Transport : public ::testing::Test {
  protected:
    void SetUp() override {
        using S = std::string_view;
        rpc::bind_method(table_, "EchoString", [](S value) { return std::string(value); });
        rpc::bind_method(table_, "SincronizarPedido",
                         [](const boost::json::value& json, std::int64_t& vCodigoRetorno) {
                             ++vCodigoRetorno;
                             return !json.is_null();
                         });
        rpc::bind_method(table_, "GerarPDF", [](S, S, S, S, std::int64_t& Size) {
            Size = 3;
            return rpc::Bytes{'%', 'P', 0};
        });
        rpc::bind_method(table_, "ProximoCodigo", [](S) -> std::string {
            throw db::DatabaseError("ORA-02289: sequence does not exist");
        });
        rpc::bind_method(table_, "MudaSQL", [this](S, S) {
            entered_.set_value();
            std::this_thread::sleep_for(400ms);
        });
        rpc::bind_method(table_, "P_Gera_Log",
                         [](session::ServerModule& m, S text) { m.log(text); });
        rpc::bind_method(table_, "FormataFone", [this](S, S) {
            ran_.fetch_add(1);
            return std::string("ran");
        });
    }

    void start(ServerSettings settings = {}, session::SessionSettings session_settings = {}) {
        session::ModuleContext context;
        context.log_file = &log_file_;
        context.working_folder = dir_.path();
        context.open_connection = [this](const db::ConnectParams& p) {
            return database_.connection(p);
        };
        sessions_ = std::make_unique<session::SessionManager>(std::move(context), session_settings);
        server_ = std::make_unique<RpcServer>(table_, *sessions_, [this] {
            return std::make_pair(!database_.refuse.load(),
                                  std::string(database_.refuse ? "refused" : ""));
        });
        settings.bind_address = "127.0.0.1";
        settings.http_port = 0;
        settings.tcp_port = 0;
        server_->start(settings);
    }

    void TearDown() override {
        if (server_)
            server_->stop();
        if (sessions_)
            sessions_->stop(5s);
    }

    std::uint16_t http() const { return server_->http_port(); }
    std::uint16_t tcp() const { return server_->tcp_port(); }

    test::TempDir dir_;
    log::LogFile log_file_{dir_.path()};
    test::FakeDatabase database_;
    rpc::MethodTable table_ = rpc::remote_interface();
    std::promise<void> entered_;
    std::atomic<int> ran_{0};  // calls of FormataFone
    std::unique_ptr<session::SessionManager> sessions_;
    std::unique_ptr<RpcServer> server_;
};

TEST_F(Transport, RestCallsAnswerResultsAndErrorsWithTheirStatus) {
    start();
    HttpClient client(http());
    struct Case {
        const char* verb;
        std::string target;
        std::string body;
        int status;
        std::string reply;  // exact body, or a fragment of an error message
    };
    const Case cases[] = {
        {"GET", kBase + "EchoString/abc", "", 200, R"({"result":["abc"]})"},
        {"GET", kBase + "echostring/a%20b%C3%A7", "", 200, R"({"result":["a bç"]})"},
        {"GET", kBase + "EchoString//", "", 200, R"({"result":[""]})"},
        {"GET", "/DATASNAP/rest/tservermethods1/ECHOSTRING/x", "", 200, R"({"result":["x"]})"},
        {"POST", kBase + "EchoString", R"("body text")", 200, R"({"result":["body text"]})"},
        {"PUT", kBase + "EchoString", R"({"_parameters":["p"]})", 200, R"({"result":["p"]})"},
        {"DELETE", kBase + "%22EchoString%22/q", "", 200, R"({"result":["q"]})"},
        {"POST", kBase + "%22SincronizarPedido%22", R"({"type":"x"})", 200,
         R"({"result":[1,true]})"},
        {"POST", kBase + "SincronizarPedido", R"({"_parameters":[null,41]})", 200,
         R"({"result":[42,false]})"},
        {"GET", kBase + "GerarPDF/C/1/R/7?json=true", "", 200, R"({"result":[3,[37,80,0]]})"},
        {"GET", kBase + "EchoString", "", 400, "espera 1 argumento"},
        {"GET", kBase + "EchoString/a/b", "", 400, "no máximo 1"},
        {"GET", kBase + "GetListaCliente/d/1/I/abc/2", "", 400, "vInicio"},
        {"POST", kBase + "SincronizarPedido", "{broken", 400, "não é um JSON válido"},
        {"GET", kBase + "NoSuchMethod", "", 404, "NoSuchMethod"},
        {"GET", kBase + "DSServerModuleCreate", "", 404, "não pode ser chamado"},
        {"GET", "/datasnap/rest/TOther/EchoString/x", "", 404, "Não encontrado"},
        {"GET", "/index.html", "", 404, "Não encontrado"},
        {"GET", kBase + "GetListaCliente/d/1/T/0/0", "", 501, "não está disponível"},
        {"GET", kBase + "ProximoCodigo/SEQ_X", "", 500, "ORA-02289: sequence does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + c.target);
        auto r = client.request(c.verb, c.target, c.body);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
        if (c.status == 200) {
            EXPECT_EQ(r.body, c.reply);
        } else {
            EXPECT_NE(r.body.find(c.reply), std::string::npos) << r.body;
            EXPECT_EQ(r.body.rfind("{\"error\":\"", 0), 0u) << r.body;
        }
    }

    // A stream without ?json=true travels as its bytes.
    auto pdf = client.get(kBase + "GerarPDF/C/1/R/7");
    EXPECT_EQ(pdf.status, 200);
    EXPECT_EQ(pdf.header("content-type"), "application/octet-stream");
    EXPECT_EQ(pdf.body, std::string("%P\0", 3));

    auto metrics = client.get("/metrics").body;
    EXPECT_NE(metrics.find("dero_rpc_calls_total{method=\"EchoString\"} 9"), std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find("dero_rpc_errors_total{method=\"ProximoCodigo\"} 1"), std::string::npos);
    EXPECT_NE(metrics.find("dero_database_errors_total 1"), std::string::npos);
    // Every error reply above, by kind.
    for (const char* line :
         {"dero_refusals_total{kind=\"bad_argument\"} 4",
          "dero_refusals_total{kind=\"not_found\"} 4",
          "dero_refusals_total{kind=\"not_available\"} 1",
          "dero_refusals_total{kind=\"database\"} 1", "dero_refusals_total{kind=\"busy\"} 0"})
        EXPECT_NE(metrics.find(line), std::string::npos) << line;
    EXPECT_NE(metrics.find("dero_sessions "), std::string::npos);
}

TEST_F(Transport, PragmaHeaderKeepsTheSession) {
    start();
    HttpClient one(http()), two(http());
    auto first = one.get(kBase + "P_Gera_Log/a");
    auto id = first.session_id();
    ASSERT_FALSE(id.empty());
    EXPECT_NE(first.header("pragma").find(",dssessionexpires=1200000"), std::string::npos);

    // Same id from another connection: same session. No header or an unknown
    // id: a new one.
    EXPECT_EQ(two.get(kBase + "P_Gera_Log/b", {{"Pragma", "dssession=" + id}}).session_id(), id);
    EXPECT_NE(two.get(kBase + "P_Gera_Log/c").session_id(), id);
    EXPECT_NE(two.get(kBase + "P_Gera_Log/d", {{"Pragma", "dssession=nope"}}).session_id(), id);
    EXPECT_EQ(sessions_->session_count(), 3u);
    EXPECT_EQ(sessions_->modules_alive(), 3u);
}

TEST_F(Transport, LimitsAreAnsweredWithErrorReplies) {
    ServerSettings settings;
    settings.body_limit = 1024;
    settings.header_limit = 2048;
    settings.read_timeout = 300ms;
    settings.idle_timeout = 300ms;
    start(settings);

    {
        HttpClient client(http());
        auto r = client.request("POST", kBase + "EchoString", std::string(4096, 'x'));
        EXPECT_EQ(r.status, 413);
        EXPECT_NE(r.body.find("passa do limite"), std::string::npos);
    }
    {
        HttpClient client(http());
        auto r = client.get(kBase + "EchoString/x", {{"X-Big", std::string(4096, 'h')}});
        EXPECT_EQ(r.status, 431);
    }
    {
        // A client that stops in the middle of its header is dropped.
        test::Socket slow(http());
        slow.send("GET " + kBase + "EchoString/x HTTP/1.1\r\nHost: a\r\n");
        auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(slow.closed_by_peer());
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }
    {
        HttpClient client(http());
        client.socket().send("NOT HTTP AT ALL\r\n\r\n");
        EXPECT_EQ(client.read_response().status, 400);
    }
    // The server still serves.
    HttpClient client(http());
    EXPECT_EQ(client.get(kBase + "EchoString/ok").status, 200);
}

TEST_F(Transport, AFullSessionTableEndsAnIdleSessionAndAnswers503OnlyWhenAllAreBusy) {
    session::SessionSettings s;
    s.max_sessions = 1;
    start({}, s);
    HttpClient busy(http()), client(http());
    auto first = busy.get(kBase + "EchoString/a");
    EXPECT_EQ(first.status, 200);
    auto slow = std::async(std::launch::async, [&] {
        return busy.get(kBase + "MudaSQL/a/b", {{"Pragma", "dssession=" + first.session_id()}});
    });
    entered_.get_future().wait();
    auto r = client.get(kBase + "EchoString/b");  // no Pragma: a second session
    EXPECT_EQ(r.status, 503);
    EXPECT_NE(r.body.find("Sessões demais"), std::string::npos);

    EXPECT_EQ(slow.get().status, 200);
    // The first session is idle once its call has left the strand, which may
    // come a moment after its reply reached the client: then it makes room.
    for (int i = 0; i < 100; ++i) {
        r = client.get(kBase + "EchoString/b");
        if (r.status != 503)
            break;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.session_id(), first.session_id());
    EXPECT_EQ(sessions_->session_count(), 1u);
}

TEST_F(Transport, ConnectionLimitAnswers503AndCountsIt) {
    ServerSettings settings;
    settings.max_connections = 1;
    start(settings);
    HttpClient first(http());
    EXPECT_EQ(first.get(kBase + "EchoString/a").status, 200);
    // The refusal comes at once, before any request.
    HttpClient second(http());
    auto r = second.read_response();
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body.rfind("{\"error\":\"Conexões demais", 0), 0u) << r.body;
    EXPECT_NE(first.get("/metrics").body.find("dero_refusals_total{kind=\"busy\"} 1"),
              std::string::npos);
}

TEST_F(Transport, TcpFramesCarryCallsAndBadFramesGetErrors) {
    ServerSettings settings;
    settings.body_limit = 1024;
    start(settings);
    FramedClient client(tcp());
    EXPECT_EQ(client.call(R"({"execute":{"TServerMethods1.EchoString":["olá"]}})"),
              R"({"result":["olá"]})");
    EXPECT_EQ(client.call(R"({"execute":{"TServerMethods1.SincronizarPedido":[null, 9]}})"),
              R"({"result":[10,false]})");
    EXPECT_EQ(client.call("not json").rfind("{\"error\":", 0), 0u);
    EXPECT_NE(client.call(R"({"execute":{"TServerMethods1.Nope":[]}})").find("não encontrado"),
              std::string::npos);
    EXPECT_NE(client.call(R"({"execute":{"TServerMethods1.EchoString":[1,2]}})").find("no máximo"),
              std::string::npos);
    // Over the limit: an error, the frame is skipped, the connection goes on.
    EXPECT_NE(client.call(std::string(4000, ' ')).find("passa do limite"), std::string::npos);
    EXPECT_EQ(client.call(R"({"execute":{"TServerMethods1.EchoString":["again"]}})"),
              R"({"result":["again"]})");

    // The connection is the session: one module for all its calls.
    EXPECT_EQ(sessions_->modules_alive(), 1u);
    FramedClient other(tcp());
    other.call(R"({"execute":{"TServerMethods1.EchoString":["x"]}})");
    EXPECT_EQ(sessions_->modules_alive(), 2u);

    // A frame cut short ends the connection; its module goes with it.
    {
        FramedClient cut(tcp());
        cut.socket().send(std::string("\0\0\0\x10{\"exec", 10));
    }
    for (int i = 0; i < 100 && sessions_->modules_alive() > 2; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(sessions_->modules_alive(), 2u);
}

TEST_F(Transport, BasicAuthenticationWhenConfigured) {
    ServerSettings settings;
    settings.basic_user = "mobile";
    settings.basic_password = "s3cret";
    start(settings);
    HttpClient client(http());
    auto denied = client.get(kBase + "EchoString/x");
    EXPECT_EQ(denied.status, 401);
    EXPECT_FALSE(denied.header("www-authenticate").empty());
    EXPECT_EQ(
        client.get(kBase + "EchoString/x", {{"Authorization", "Basic bW9iaWxlOndyb25n"}}).status,
        401);  // mobile:wrong
    EXPECT_EQ(client.get(kBase + "EchoString/x", {{"Authorization", "Basic bW9iaWxlOnMzY3JldA=="}})
                  .status,
              200);  // mobile:s3cret
}

// Runs a shell command and returns its standard output.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (auto n = std::fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

TEST_F(Transport, TlsWhenACertificateIsConfigured) {
    if (std::system("command -v openssl >/dev/null && command -v curl >/dev/null") != 0)
        GTEST_SKIP() << "needs the openssl and curl commands";
    const auto cert = (dir_ / "cert.pem").string(), key = (dir_ / "key.pem").string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                           "-keyout " +
                           key + " -out " + cert + " 2>/dev/null")
                              .c_str()),
              0);
    ServerSettings settings;
    settings.tls_certificate_file = cert;
    settings.tls_private_key_file = key;
    start(settings);
    const auto url = "https://127.0.0.1:" + std::to_string(http()) + kBase + "EchoString/tls";
    EXPECT_EQ(run("curl -sk " + url), R"({"result":["tls"]})");
    // Plain HTTP on the TLS port gets no answer.
    EXPECT_EQ(
        run("curl -s -m 5 http://127.0.0.1:" + std::to_string(http()) + kBase + "EchoString/x"),
        "");

    ServerSettings broken;
    broken.tls_certificate_file = (dir_ / "missing.pem").string();
    RpcServer other(table_, *sessions_);
    EXPECT_THROW(other.start(broken), std::runtime_error);
}

TEST_F(Transport, HealthFollowsTheDatabase) {
    start();
    HttpClient client(http());
    EXPECT_EQ(client.get("/health").status, 200);
    database_.refuse = true;
    auto r = client.get("/health");
    EXPECT_EQ(r.status, 503);
    EXPECT_NE(r.body.find("refused"), std::string::npos);
}

TEST_F(Transport, StoppingLetsTheCallInFlightAnswer) {
    start();
    const auto port = http();
    std::promise<test::HttpResponse> reply;
    std::thread caller([&] {
        HttpClient client(port);
        reply.set_value(client.get(kBase + "MudaSQL/a/b"));
    });
    entered_.get_future().wait();
    server_->stop_accepting();
    EXPECT_TRUE(sessions_->stop(5s));
    server_->stop();
    auto r = reply.get_future().get();
    caller.join();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"result":[]})");
    EXPECT_THROW(HttpClient late(port), std::runtime_error);
}

// The 4-byte big-endian length that starts a TCP frame.
std::string length_prefix(std::uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xFF),
            static_cast<char>((n >> 8) & 0xFF), static_cast<char>(n & 0xFF)};
}

TEST_F(Transport, DoubtfulBodyFramingIsRefusedAndNothingBehindItRuns) {
    start();
    const std::string post = "POST " + kBase + "EchoString HTTP/1.1\r\nHost: a\r\n";
    const std::string next = "GET " + kBase + "FormataFone/1/2 HTTP/1.1\r\nHost: a\r\n\r\n";
    struct Case {
        const char* name;
        std::string request;  // sent as it is, with `next` behind it
        int status;
    };
    const Case cases[] = {
        {"unknown coding beside Content-Length",
         post + "Transfer-Encoding: xchunked\r\nContent-Length: 5\r\n\r\n\"abc\"", 400},
        {"chunked, then another coding",
         post + "Transfer-Encoding: chunked, gzip\r\n\r\n5\r\n\"abc\"\r\n0\r\n\r\n", 400},
        {"a coding that is not chunked", post + "Transfer-Encoding: gzip\r\n\r\n", 400},
        {"chunked beside Content-Length",
         post + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n", 400},
        {"Content-Length beside chunked",
         post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"chunked twice",
         post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"chunked in HTTP/1.0",
         "POST " + kBase + "EchoString HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         400},
        {"folded header line",
         "GET " + kBase + "EchoString/x HTTP/1.1\r\nHost: a\r\nX-Note: one\r\n two\r\n\r\n", 400},
        {"folded Transfer-Encoding",
         post + "Transfer-Encoding:\r\n chunked\r\n\r\n5\r\n\"abc\"\r\n0\r\n\r\n", 400},
        {"blank before the first header line",
         "GET " + kBase + "EchoString/x HTTP/1.1\r\n\tHost: a\r\n\r\n", 400},
        // Sound framings are served, and so is the request behind them.
        {"chunked", post + "Transfer-Encoding: chunked\r\n\r\n5\r\n\"abc\"\r\n0\r\n\r\n", 200},
        {"Chunked, any case", post + "Transfer-Encoding: Chunked\r\n\r\n5\r\n\"abc\"\r\n0\r\n\r\n",
         200},
        {"Content-Length", post + "Content-Length: 5\r\n\r\n\"abc\"", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = ran_.load();
        HttpClient client(http());
        client.socket().send(c.request + next);
        auto r = client.read_response();
        EXPECT_EQ(r.status, c.status) << r.body;
        if (c.status == 200) {
            EXPECT_EQ(r.body, R"({"result":["abc"]})");
            EXPECT_EQ(client.read_response().status, 200);
            EXPECT_EQ(ran_.load(), before + 1);
        } else {
            EXPECT_EQ(r.body.rfind("{\"error\":", 0), 0u) << r.body;
            EXPECT_TRUE(client.socket().closed_by_peer());
            EXPECT_EQ(ran_.load(), before);
        }
    }
}

TEST_F(Transport, ARequestThatStartedMustArriveWithinTheReadTimeout) {
    ServerSettings settings;
    settings.read_timeout = 300ms;
    settings.idle_timeout = 5s;
    start(settings);
    const std::string http_request = "GET " + kBase + "FormataFone/1/2 HTTP/1.1\r\nHost: a\r\n\r\n";
    const std::string call = R"({"execute":{"TServerMethods1.FormataFone":["1","2"]}})";
    const std::string tcp_request = length_prefix(static_cast<std::uint32_t>(call.size())) + call;
    for (const bool over_tcp : {false, true}) {
        SCOPED_TRACE(over_tcp ? "TCP" : "HTTP");
        const std::string& request = over_tcp ? tcp_request : http_request;
        {
            // Waiting for the first byte is idling: the idle timeout.
            test::Socket idle(over_tcp ? tcp() : http());
            std::this_thread::sleep_for(700ms);
            idle.send(request);
            EXPECT_FALSE(idle.receive_some().empty());
        }
        {
            // Once the first byte is in, the rest must follow in time.
            test::Socket slow(over_tcp ? tcp() : http());
            slow.send(request.substr(0, 2));
            const auto started = std::chrono::steady_clock::now();
            EXPECT_TRUE(slow.closed_by_peer());
            EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
        }
    }
}

TEST_F(Transport, RequestsArrivingTogetherShareAMemoryBudget) {
    ServerSettings settings;
    settings.body_limit = 4 << 20;
    settings.buffer_limit = 1 << 20;
    start(settings);
    const std::string echo_head = R"({"execute":{"TServerMethods1.EchoString":[")";
    const std::string echo_tail = R"("]}})";
    auto echo_frame = [&](std::size_t size) {
        return echo_head + std::string(size - echo_head.size() - echo_tail.size(), 'x') + echo_tail;
    };
    // The length of the answer to echo_frame(size).
    auto echoed = [&](std::size_t size) {
        return size - echo_head.size() - echo_tail.size() +
               std::string(R"({"result":[""]})").size();
    };

    // A client holds most of the budget with a frame it has not finished:
    // 600 KB of 1 MB are in, the buffer has grown to 1 MB.
    const std::string held = echo_frame(1 << 20);
    FramedClient holder(tcp());
    holder.socket().send(length_prefix(1 << 20) + held.substr(0, 600 << 10));
    std::this_thread::sleep_for(300ms);

    // A second large frame does not fit: refused, skipped, the connection
    // goes on; small calls are still served.
    FramedClient other(tcp());
    EXPECT_NE(other.call(echo_frame(300 << 10)).find("ocupado"), std::string::npos);
    EXPECT_EQ(other.call(R"({"execute":{"TServerMethods1.FormataFone":["1","2"]}})"),
              R"({"result":["ran"]})");
    // Nor does a large HTTP body; its answer arrives before the close.
    {
        HttpClient client(http());
        client.socket().send("POST " + kBase + "EchoString HTTP/1.1\r\nHost: a\r\n" +
                             "Content-Length: 307200\r\n\r\n" + std::string(200 << 10, 'y'));
        auto r = client.read_response();
        EXPECT_EQ(r.status, 503);
        EXPECT_NE(r.body.find("ocupado"), std::string::npos);
    }
    EXPECT_EQ(HttpClient(http()).get(kBase + "FormataFone/1/2").status, 200);

    // Once the first frame is answered its share is given back (as its
    // call ends, a moment after the answer).
    holder.socket().send(held.substr(600 << 10));
    EXPECT_EQ(holder.read_frame().size(), echoed(1 << 20));
    std::string reply;
    for (int i = 0; i < 50; ++i) {
        reply = other.call(echo_frame(300 << 10));
        if (reply.find("ocupado") == std::string::npos)
            break;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(reply.size(), echoed(300 << 10));
}

TEST_F(Transport, ConnectionsOverTheCapAreAnsweredBeforeTheyClose) {
    ServerSettings settings;
    settings.max_connections = 1;
    start(settings);
    HttpClient first(http());
    EXPECT_EQ(first.get(kBase + "FormataFone/1/2").status, 200);
    {
        HttpClient over(http());
        auto r = over.read_response();
        EXPECT_EQ(r.status, 503);
        EXPECT_NE(r.body.find("Conexões demais"), std::string::npos);
    }
    {
        FramedClient over(tcp());
        EXPECT_NE(over.read_frame().find("Conexões demais"), std::string::npos);
        EXPECT_TRUE(over.socket().closed_by_peer());
    }
}

}  // namespace
}  // namespace dero::server::transports
