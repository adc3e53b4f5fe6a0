#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <thread>

#include "support/net_client.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace dero::test {
namespace {

using namespace std::chrono_literals;

const std::string kBase = "/datasnap/rest/TServerMethods1/";

// A working folder with a configuration file whose connection section is
// plain (the server enciphers it on its first start).
class ServerFolder {
  public:
    explicit ServerFolder(std::string server = "", std::map<std::string, std::string> options = {},
                          std::string port_text = "")
        : http(free_port()), tcp(free_port()) {
        if (server.empty())
            server = "sqlite:" + (dir / "demo.db").string();
        if (port_text.empty())
            port_text = std::to_string(http);
        std::string ini = "[CONEXAO]\r\nUSUARIO=demo\r\nPASS=demo\r\nSERVER=" + server +
                          "\r\n[SINCRONISMO]\r\nPORTA_SINCRONISMO=" + port_text +
                          "\r\nPORTA_TCP=" + std::to_string(tcp) + "\r\n[SERVIDOR_MOBILE]\r\n" +
                          "ENDERECO=127.0.0.1\r\nTENTATIVAS_CONEXAO=2\r\nESPERA_CONEXAO_MS=10\r\n";
        for (auto& [k, v] : options)
            ini += k + "=" + v + "\r\n";
        dir.write("Zozuzuz32.dll", ini);
        std::filesystem::create_directories(dir / "system");
    }

    std::unique_ptr<ChildProcess> start() {
        return std::make_unique<ChildProcess>(
            server_binary(), std::vector<std::string>{"serve", "--dir", dir.path().string()},
            dir.path(),
            std::map<std::string, std::string>{
                {"DERO_MOBILE_SYSTEM_DIR", (dir / "system").string()}});
    }

    std::unique_ptr<ChildProcess> start_serving() {
        auto p = start();
        if (!wait_for_port(http, 20s)) {
            ADD_FAILURE() << "server did not listen; stderr: " << p->err();
            return p;
        }
        // The transports listen before the database check ends.
        for (int i = 0; i < 500; ++i) {
            auto lines = log_texts(dir.path());
            if (std::find(lines.begin(), lines.end(), "Conexão realizada com sucesso") !=
                lines.end())
                break;
            std::this_thread::sleep_for(10ms);
        }
        return p;
    }

    int count_log(const std::string& text) {
        auto lines = log_texts(dir.path());
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }

    TempDir dir;
    std::uint16_t http;
    std::uint16_t tcp;
};

TEST(Server, GoodStartLogsTheStartUpAndServesHttpAndTcp) {
    ServerFolder folder("", {{"LIMITE_CORPO_BYTES", "1024"}});
    auto server = folder.start_serving();

    auto lines = log_texts(folder.dir.path());
    const std::vector<std::string> expected = {
        "Caminho Dravolk: " + (folder.dir / "Zozuzuz32.dll").string(),
        "ControlaCreate",
        "Iniciando aplicação",
        "Porta sincronismo: " + std::to_string(folder.http),
        "Capturando dados de conexão da aplicação",
        "Realizando conexão",
        "Executável - Windows 64",
        "Caminho executável: " + folder.dir.path().string() + "/",
        "Conexão realizada com sucesso",
    };
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), expected);

    HttpClient client(folder.http);
    struct Case {
        const char* verb;
        std::string target;
        std::string body;
        int status;
        std::string reply;
    };
    const Case cases[] = {
        {"GET", kBase + "EchoString/ol%C3%A1", "", 200, R"({"result":["olá"]})"},
        {"GET", kBase + "reversestring/a%C3%A7%C3%A3o", "", 200, R"({"result":["oãça"]})"},
        {"GET", kBase + "FormataFone/33334444/11", "", 200, R"({"result":["(11) 3333-4444"]})"},
        {"GET", kBase + "FormataFone/12345//", "", 200, R"({"result":["12345"]})"},
        {"GET", kBase + "FormataFone/%2811%293333-4444//", "", 200,
         R"({"result":["(11) 3333-4444"]})"},
        {"POST", kBase + "FormataFone/1133334444", R"("99")", 200,
         R"({"result":["(11) 3333-4444"]})"},
        {"POST", kBase + "FormataFone", R"({"_parameters":["33334444","21"]})", 200,
         R"({"result":["(21) 3333-4444"]})"},
        {"GET", kBase + "%22EchoString%22/x", "", 200, R"({"result":["x"]})"},
        {"GET", kBase + "MudaSQL/a/b", "", 200, R"({"result":[]})"},
        {"GET", kBase + "EchoString/a/b", "", 400, ""},
        {"GET", kBase + "Checa_Parametro/K/talvez/null", "", 400, ""},
        {"GET", kBase + "GetListaCliente/d/1/T/um/2", "", 400, ""},
        {"GET", kBase + "Inexistente", "", 404, ""},
        {"POST", kBase + "EchoString", std::string(2048, 'x'), 413, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + c.target);
        HttpClient fresh(folder.http);  // 413 closes its connection
        auto r = fresh.request(c.verb, c.target, c.body);
        EXPECT_EQ(r.status, c.status) << r.body;
        if (c.status == 200) {
            EXPECT_EQ(r.body, c.reply);
        }
    }

    FramedClient tcp(folder.tcp);
    EXPECT_EQ(tcp.call(R"({"execute":{"TServerMethods1.FormataFone":["1133334444","99"]}})"),
              R"({"result":["(11) 3333-4444"]})");
    EXPECT_EQ(tcp.call("{").rfind("{\"error\":", 0), 0u);
    EXPECT_EQ(tcp.call(R"({"execute":{"TServerMethods1.ReverseString":["abc"]}})"),
              R"({"result":["cba"]})");

    // A remote log line is one line, whatever it holds.
    EXPECT_EQ(client.get(kBase + "P_Gera_Log/linha%0Aforjada").status, 200);
    EXPECT_EQ(folder.count_log("Erro: linha\\nforjada"), 1);

    server->signal(SIGTERM);
    EXPECT_EQ(server->wait(20s), 0);
}

TEST(Server, SessionsFollowThePragmaHeaderAndExpire) {
    ServerFolder folder("", {{"EXPIRA_SESSAO_SEGUNDOS", "1"}});
    auto server = folder.start_serving();

    HttpClient a(folder.http), b(folder.http);
    // Two clients at once: two module instances, two database sessions.
    auto first_a = std::async(std::launch::async, [&] { return a.get(kBase + "EchoString/a"); });
    auto first_b = std::async(std::launch::async, [&] { return b.get(kBase + "EchoString/b"); });
    auto id_a = first_a.get().session_id();
    auto id_b = first_b.get().session_id();
    ASSERT_FALSE(id_a.empty());
    EXPECT_NE(id_a, id_b);
    auto again = a.get(kBase + "EchoString/c", {{"Pragma", "dssession=" + id_a}});
    EXPECT_EQ(again.session_id(), id_a);
    EXPECT_NE(again.header("pragma").find("dssessionexpires=1000"), std::string::npos);
    EXPECT_EQ(folder.count_log("Erro: ServerMethods - Criando FDPrincipal"), 2);
    // EchoString needs no database: no connection was opened for it.
    EXPECT_EQ(folder.count_log("Erro: ServerMethods - FDPrincipal conectado"), 0);

    // After the expiry the id is unknown: a new session, and the old modules
    // are gone.
    std::this_thread::sleep_for(2500ms);
    auto metrics = a.get("/metrics").body;
    EXPECT_NE(metrics.find("dero_server_modules 0"), std::string::npos) << metrics;
    auto after = a.get(kBase + "EchoString/d", {{"Pragma", "dssession=" + id_a}});
    EXPECT_NE(after.session_id(), id_a);
    EXPECT_EQ(a.get("/health").status, 200);

    server->signal(SIGINT);
    EXPECT_EQ(server->wait(20s), 0);
}

// The descriptors the process holds open now.
int open_descriptors(pid_t pid) {
    int n = 0;
    for ([[maybe_unused]] auto& e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        ++n;
    return n;
}

TEST(Server, AFloodOfRequestsWithoutASessionLocksNoHandheldOut) {
    ServerFolder folder;  // the default session limits
    auto server = folder.start_serving();
    {
        HttpClient flood(folder.http);
        for (int i = 0; i < 2000; ++i) {
            auto r = flood.get(kBase + "EchoString/x");
            ASSERT_EQ(r.status, 200) << "request " << i << ": " << r.body;
        }
    }
    // A new handheld is served and keeps its session.
    HttpClient handheld(folder.http);
    auto first = handheld.get(kBase + "EchoString/a");
    ASSERT_EQ(first.status, 200) << first.body;
    auto again =
        handheld.get(kBase + "EchoString/b", {{"Pragma", "dssession=" + first.session_id()}});
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.session_id(), first.session_id());
    // One address holds at most its share of the table, and none of those
    // sessions opened a database connection.
    auto metrics = handheld.get("/metrics").body;
    EXPECT_NE(metrics.find("dero_sessions 200\n"), std::string::npos) << metrics;
    EXPECT_LT(open_descriptors(server->pid()), 100);

    server->signal(SIGTERM);
    EXPECT_EQ(server->wait(20s), 0);
}

TEST(Server, StopLetsTheCallInFlightFinish) {
    ServerFolder folder;
    auto server = folder.start_serving();
    // A call that takes a while: emptying a folder of many files.
    const int files = 20000;
    std::filesystem::create_directories(folder.dir / "Imagem_Mobile/cheia");
    for (int i = 0; i < files; ++i)
        std::ofstream(folder.dir / "Imagem_Mobile/cheia" / std::to_string(i));

    auto reply = std::async(std::launch::async, [&] {
        HttpClient client(folder.http);
        return client.get(kBase + "RemoveArquivo/Imagem_Mobile%2Fcheia");
    });
    auto remaining = [&] {
        int n = 0;
        for ([[maybe_unused]] auto& e :
             std::filesystem::directory_iterator(folder.dir / "Imagem_Mobile/cheia"))
            ++n;
        return n;
    };
    for (int i = 0; i < 2000 && remaining() == files; ++i)
        std::this_thread::sleep_for(1ms);
    server->signal(SIGTERM);
    auto r = reply.get();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(remaining(), 0);
    EXPECT_EQ(server->wait(20s), 0);
}

TEST(Server, StartUpFailuresEndTheProcessWithAClearMessage) {
    {
        SCOPED_TRACE("no configuration file");
        TempDir dir;
        std::filesystem::create_directories(dir / "system");
        ChildProcess p(server_binary(), {"serve", "--dir", dir.path().string()}, dir.path(),
                       {{"DERO_MOBILE_SYSTEM_DIR", (dir / "system").string()}});
        auto status = p.wait(20s);
        ASSERT_TRUE(status);
        EXPECT_NE(*status, 0);
        EXPECT_NE(p.err().find(dir.path().string()), std::string::npos) << p.err();
        EXPECT_NE(p.err().find((dir / "system").string()), std::string::npos) << p.err();
        auto lines = log_texts(dir.path());
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "Caminho Dravolk: ");
        EXPECT_EQ(lines[1], "ControlaCreate");
    }
    {
        SCOPED_TRACE("port abc");
        ServerFolder folder("", {}, "abc");
        auto p = folder.start();
        auto status = p->wait(20s);
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 3);
        EXPECT_EQ(folder.count_log("Porta sincronismo: abc"), 1);
        EXPECT_EQ(folder.count_log("Erro ao conectar: 'abc' is not a valid integer value"), 2);
        EXPECT_EQ(folder.count_log("Executável - Windows 64"), 0);  // the database is not touched
        EXPECT_NE(p->err().find("after 2 attempt(s)"), std::string::npos) << p->err();
    }
    {
        SCOPED_TRACE("database unreachable");
        ServerFolder folder("sqlite:/nonexistent-folder/none/x.db");
        auto p = folder.start();
        auto status = p->wait(20s);
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 3);
        auto lines = log_texts(folder.dir.path());
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](auto& l) { return l.rfind("Erro ao conectar: ", 0) == 0; }),
                  2);
        EXPECT_EQ(folder.count_log("Conexão realizada com sucesso"), 0);
        EXPECT_NE(p->err().find("could not connect to the database"), std::string::npos)
            << p->err();
    }
}

}  // namespace
}  // namespace dero::test
