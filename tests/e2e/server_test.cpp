/*
 * Starts the server binary as a child process in a scratch folder and checks it end to end: its
 * start-up log, HTTP and TCP replies, sessions and their expiry, stopping on signals, start-up
 * failures and their exit codes, memory and descriptor limits, and service-manager notifications.
 * ServerFolder writes the configuration file with two free ports and, unless given a server, an
 * empty SQLite database. It then starts the process and waits for the port and for the log line
 * that ends the database check. The tests talk to the server through the support clients, read its
 * log with log_texts and its standard error, and stop it with SIGTERM or SIGINT, expecting exit
 * status 0. PortHolder occupies a port beforehand, and NotifySocket receives what a service
 * manager would.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>

#include "support/net_client.hpp"
#include "support/process_stats.hpp"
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
    // Both ports come from free_port. port_text replaces only the HTTP port's text in the file, so
    // a non-numeric value can be tried. options are appended after the last section header
    // written, so they fall under [SERVIDOR_MOBILE].
    explicit ServerFolder(std::string server = "", std::map<std::string, std::string> options = {},
                          std::string port_text = "")
        : http(free_port()), tcp(free_port()) {
        if (server.empty()) {
            // An empty database: the server never makes one itself.
            dir.write("demo.db", "");
            server = "sqlite:" + (dir / "demo.db").string();
        }
        if (port_text.empty())
            port_text = std::to_string(http);
        // Lines end in CR LF. With TENTATIVAS_CONEXAO=2, the failure tests below expect two
        // connection-error lines and "after 2 attempt(s)".
        std::string ini = "[CONEXAO]\r\nUSUARIO=demo\r\nPASS=demo\r\nSERVER=" + server +
                          "\r\n[SINCRONISMO]\r\nPORTA_SINCRONISMO=" + port_text +
                          "\r\nPORTA_TCP=" + std::to_string(tcp) + "\r\n[SERVIDOR_MOBILE]\r\n" +
                          "ENDERECO=127.0.0.1\r\nTENTATIVAS_CONEXAO=2\r\nESPERA_CONEXAO_MS=10\r\n";
        for (auto& [k, v] : options)
            ini += k + "=" + v + "\r\n";
        dir.write("Zozuzuz32.dll", ini);
        // The system folder is handed to the server through DERO_MOBILE_SYSTEM_DIR at each start.
        std::filesystem::create_directories(dir / "system");
    }

    std::unique_ptr<ChildProcess> start(std::map<std::string, std::string> env = {}) {
        // Overrides any value the caller gave for the system folder; the working folder serves as
        // both --dir and the current directory.
        env["DERO_MOBILE_SYSTEM_DIR"] = (dir / "system").string();
        return std::make_unique<ChildProcess>(
            server_binary(), std::vector<std::string>{"serve", "--dir", dir.path().string()},
            dir.path(), env);
    }

    std::unique_ptr<ChildProcess> start_serving() {
        auto p = start();
        wait_until_serving(*p);
        return p;
    }

    // Waits up to 20 s for the HTTP port, then polls the log up to 500 times, 10 ms apart (about 5
    // s), for the line that ends the database check. If that line never comes, it returns anyway,
    // and the test fails on its own checks.
    void wait_until_serving(ChildProcess& p) {
        // A port that never opens records a failure that shows stderr, but the caller goes on.
        if (!wait_for_port(http, 20s)) {
            ADD_FAILURE() << "server did not listen; stderr: " << p.err();
            return;
        }
        // The transports listen before the database check ends.
        for (int i = 0; i < 500; ++i) {
            auto lines = log_texts(dir.path());
            if (std::find(lines.begin(), lines.end(), "Conexão realizada com sucesso") !=
                lines.end())
                break;
            std::this_thread::sleep_for(10ms);
        }
    }

    // Counts the lines equal to text as a whole, not the lines that contain it.
    int count_log(const std::string& text) {
        auto lines = log_texts(dir.path());
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }

    // Runs the server under `prlimit` with the limits given (e.g.
    // "--nofile=256:1024"), as a service manager would start it.
    std::unique_ptr<ChildProcess> start_limited(const std::string& limits) {
        // prlimit applies the limits and then runs the server, with the same current directory and
        // system folder as start.
        return std::make_unique<ChildProcess>(
            "/usr/bin/prlimit",
            std::vector<std::string>{limits, "--", server_binary().string(), "serve", "--dir",
                                     dir.path().string()},
            dir.path(),
            std::map<std::string, std::string>{
                {"DERO_MOBILE_SYSTEM_DIR", (dir / "system").string()}});
    }

    TempDir dir;
    // Ports for HTTP and TCP, both written into the configuration file.
    std::uint16_t http;
    std::uint16_t tcp;
};

TEST(Server, GoodStartLogsTheStartUpAndServesHttpAndTcp) {
    // A 1024-byte body limit makes the 2048-byte POST below get 413.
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
    // The first nine log lines must be exactly these, in this order; later lines are not compared.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), expected);

    HttpClient client(folder.http);
    struct Case {
        const char* verb;
        std::string target;
        std::string body;
        int status;
        std::string reply;
    };
    // A quoted method name still resolves, an extra path argument gives 400, an unknown method
    // gives 404 and a body over the limit gives 413. The reply text is compared only for 200.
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
    // A malformed frame gets an error reply, and the same connection still serves the next call.
    EXPECT_EQ(tcp.call("{").rfind("{\"error\":", 0), 0u);
    // The method name is written ReverseString over TCP and reversestring over HTTP, and both
    // resolve.
    EXPECT_EQ(tcp.call(R"({"execute":{"TServerMethods1.ReverseString":["abc"]}})"),
              R"({"result":["cba"]})");

    // A remote log line is one line, whatever it holds.
    EXPECT_EQ(client.get(kBase + "P_Gera_Log/linha%0Aforjada").status, 200);
    // The LF sent as %0A must appear in the log as a backslash and an n, within one line after the
    // "Erro: " prefix.
    EXPECT_EQ(folder.count_log("Erro: linha\\nforjada"), 1);

    server->signal(SIGTERM);
    // wait gives the exit status; a timeout leaves it empty, which also fails the comparison with
    // 0.
    EXPECT_EQ(server->wait(20s), 0);
}

TEST(Server, SessionsFollowThePragmaHeaderAndExpire) {
    // A 1-second expiry lets the sessions lapse during the 2.5 s sleep below; the reply header
    // states it in milliseconds, as dssessionexpires=1000.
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
    // Two creations are logged, one for each session; the third request reused session a.
    EXPECT_EQ(folder.count_log("Erro: ServerMethods - Criando FDPrincipal"), 2);
    // EchoString needs no database: no connection was opened for it.
    EXPECT_EQ(folder.count_log("Erro: ServerMethods - FDPrincipal conectado"), 0);

    // After the expiry the id is unknown: a new session, and the old modules
    // are gone.
    std::this_thread::sleep_for(2500ms);
    // The plain-text metrics page must report no modules left once the sessions have expired.
    auto metrics = a.get("/metrics").body;
    EXPECT_NE(metrics.find("dero_server_modules 0"), std::string::npos) << metrics;
    auto after = a.get(kBase + "EchoString/d", {{"Pragma", "dssession=" + id_a}});
    // The stale id is not honoured; the reply carries a fresh one.
    EXPECT_NE(after.session_id(), id_a);
    EXPECT_EQ(a.get("/health").status, 200);

    server->signal(SIGINT);
    EXPECT_EQ(server->wait(20s), 0);
}

// The descriptors the process holds open now.
int open_descriptors(pid_t pid) {
    // Counts the entries of /proc/<pid>/fd, so it works only on Linux. The iterator's own
    // descriptor belongs to the test process, not to pid.
    int n = 0;
    for ([[maybe_unused]] auto& e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        ++n;
    return n;
}

TEST(Server, AFloodOfRequestsWithoutASessionLocksNoHandheldOut) {
    // 2000 requests on one connection, none of them carrying a session id.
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
    // After more than 2000 requests without a session from one address, the table holds exactly
    // 200 sessions, and the handheld still kept its own.
    EXPECT_NE(metrics.find("dero_sessions 200\n"), std::string::npos) << metrics;
    // Fewer than 100 descriptors: the flood's sessions left no database connections open.
    EXPECT_LT(open_descriptors(server->pid()), 100);

    server->signal(SIGTERM);
    EXPECT_EQ(server->wait(20s), 0);
}

TEST(Server, StopLetsTheCallInFlightFinish) {
    ServerFolder folder;
    auto server = folder.start_serving();
    // A call that takes a while: emptying a folder of many files.
    const int files = 20000;
    // 20000 empty files make the removal slow enough for SIGTERM to arrive while it runs.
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
    // Polls until the first file is gone, for at most 2000 rounds of 1 ms plus the listing time,
    // so the signal lands during the call.
    for (int i = 0; i < 2000 && remaining() == files; ++i)
        std::this_thread::sleep_for(1ms);
    server->signal(SIGTERM);
    // The call in flight must still get 200 and finish emptying the folder; only then does the
    // process exit with 0.
    auto r = reply.get();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(remaining(), 0);
    EXPECT_EQ(server->wait(20s), 0);
}

TEST(Server, StartUpFailuresEndTheProcessWithAClearMessage) {
    {
        SCOPED_TRACE("no configuration file");
        // Without a configuration file, the status need only be non-zero. stderr must name both
        // the working folder and the system folder, and the log holds three lines, the first two
        // being the usual start.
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
        // Port text "abc" gives exit status 3, the same as the unreachable database below. Both
        // attempts log the parse error, and the database is never opened.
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
        // The folder does not exist, so every attempt to reach the database fails.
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

// A socket listening on 127.0.0.1:port, holding the port.
class PortHolder {
  public:
    // Binds and listens on loopback only, with a backlog of 1. On failure the object still exists,
    // and the destructor closes fd_.
    explicit PortHolder(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd_, 1) != 0)
            ADD_FAILURE() << "cannot hold port " << port;
    }
    ~PortHolder() { ::close(fd_); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

  private:
    int fd_;
};

TEST(Server, APortInUseIsReportedAsSuch) {
    // Holds each port in turn: the server must exit with 4 and name the port and its transport,
    // without touching the database.
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "TCP port" : "HTTP port");
        ServerFolder folder;
        const auto port = tcp ? folder.tcp : folder.http;
        PortHolder holder(port);
        auto p = folder.start();
        auto status = p->wait(20s);
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 4);
        const auto err = p->err();
        EXPECT_NE(err.find("Port " + std::to_string(port) + (tcp ? " (TCP)" : " (HTTP)") +
                           " is already in use"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("could not connect to the database"), std::string::npos) << err;
        EXPECT_EQ(folder.count_log("Executável - Windows 64"), 0);  // the database is not touched
    }
}

// The 4-byte big-endian length that starts a TCP frame.
std::string length_prefix(std::uint32_t n) {
    // For example, 64 << 20 = 67108864 = 0x04000000 gives the bytes 04 00 00 00.
    return {static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xFF),
            static_cast<char>((n >> 8) & 0xFF), static_cast<char>(n & 0xFF)};
}

TEST(Server, AnnouncedLengthsTakeNoMemoryBeforeTheirBytesArrive) {
    ServerFolder folder;
    auto server = folder.start_serving();
    const pid_t pid = server->pid();
    // 64 << 20 bytes is 64 MiB.
    const std::uint32_t announced = 64 << 20;  // the body limit
    struct Case {
        const char* name;
        std::uint16_t port;
        std::string start;  // of a request announcing `announced` bytes
    };
    // HTTP first: its connections build no session, so the address space
    // the process reserves is the buffers' alone.
    const Case cases[] = {{"HTTP bodies", folder.http,
                           "POST " + kBase + "EchoString HTTP/1.1\r\nHost: a\r\nContent-Length: " +
                               std::to_string(announced) + "\r\n\r\n\"abc"},
                          {"TCP frames", folder.tcp, length_prefix(announced) + "{\"exec"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rss_before = status_kib(pid, "VmRSS");
        const auto size_before = status_kib(pid, "VmSize");
        std::vector<std::unique_ptr<Socket>> holders;
        // Each of the 20 connections announces 64 MiB, 1280 MiB in all, but sends only the first
        // few bytes and keeps the request open.
        for (int i = 0; i < 20; ++i) {
            holders.push_back(std::make_unique<Socket>(c.port));
            holders.back()->send(c.start);
        }
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(server->running()) << server->err();
        const auto rss = status_kib(pid, "VmRSS");
        // status_kib reports KiB, so 64 << 10 is 64 MiB: all 20 together may raise RSS by less
        // than one announced body.
        EXPECT_LT(rss, rss_before + (64 << 10))
            << "RSS from " << rss_before << " to " << rss << " KiB";
        if (c.port == folder.http) {
            // Address space may grow by less than 256 MiB; this is checked for HTTP only.
            const auto size = status_kib(pid, "VmSize");
            EXPECT_LT(size, size_before + (256 << 10))
                << "address space from " << size_before << " to " << size << " KiB";
        }
        // While they hold, others are served.
        FramedClient tcp(folder.tcp);
        EXPECT_EQ(tcp.call(R"({"execute":{"TServerMethods1.EchoString":["ok"]}})"),
                  R"({"result":["ok"]})");
        HttpClient http(folder.http);
        EXPECT_EQ(http.get(kBase + "EchoString/ok").body, R"({"result":["ok"]})");
    }
    server->signal(SIGTERM);
    EXPECT_EQ(server->wait(20s), 0);
}

TEST(Server, RunningOutOfMemoryFailsOnlyThatRequest) {
#ifdef __SANITIZE_ADDRESS__
    // The address sanitizer's allocator reserves its shadow memory up front
    // and aborts when a reservation fails: an address-space limit says
    // nothing about the server there.
    GTEST_SKIP() << "not meaningful under the address sanitizer";
#endif
    ServerFolder folder;
    auto server = folder.start_serving();
    const pid_t pid = server->pid();
    FramedClient client(folder.tcp);
    const std::string echo = R"({"execute":{"TServerMethods1.EchoString":["ok"]}})";
    ASSERT_EQ(client.call(echo), R"({"result":["ok"]})");
    // 30 million numbers in 60 MB of text: parsed, they take far more than
    // the 256 MB the process may still reserve.
    std::string huge = R"({"execute":{"TServerMethods1.EchoString":[[0)";
    huge.reserve(60 << 20);
    // Appends ",0" until it is within 8 bytes of 60 MiB, so that with the closing "]]}}" the frame
    // stays under 60 MiB and under the body limit.
    while (huge.size() < (60 << 20) - 8)
        huge += ",0";
    huge += "]]}}";
    // << 10 turns KiB into bytes, so the process may reserve only 256 MiB more than it has now.
    ASSERT_TRUE(
        set_limit(pid, RLIMIT_AS, (status_kib(pid, "VmSize") + (256 << 10)) << 10, RLIM_INFINITY));
    EXPECT_NE(client.call(huge).find("Memória insuficiente"), std::string::npos);
    // Releases the test's own 60 MiB copy.
    huge = {};
    // The limit is lifted before the next call, which must then be served on the same connection.
    ASSERT_TRUE(set_limit(pid, RLIMIT_AS, RLIM_INFINITY, RLIM_INFINITY));
    EXPECT_EQ(client.call(echo), R"({"result":["ok"]})");
    server->signal(SIGTERM);
    EXPECT_EQ(server->wait(20s), 0);
}

TEST(Server, OutOfDescriptorsAcceptingPausesAndRecovers) {
    // A cap far above what 1024 descriptors allow, so the server must lower it to 480, as stated
    // in the message below.
    ServerFolder folder("", {{"MAXIMO_CONEXOES", "100000"}});
    // prlimit starts the server with a soft limit of 256 and a hard limit of 1024 open files.
    auto server = folder.start_limited("--nofile=256:1024");
    folder.wait_until_serving(*server);
    const pid_t pid = server->pid();
    // The soft limit is raised to the hard one, and the connection cap kept
    // within it.
    EXPECT_EQ(get_limit(pid, RLIMIT_NOFILE), std::make_pair(1024ul, 1024ul));
    EXPECT_NE(server->err().find("MAXIMO_CONEXOES 100000 is more than the limit of 1024 open "
                                 "files leaves room for; serving at most 480 connections"),
              std::string::npos)
        << server->err();

    // Something else takes the descriptors: a few are left, then none.
    HttpClient(folder.http).get("/health");
    // Counted after one request, so the server's usual descriptors are already open; the new limit
    // leaves 8 spare.
    const auto in_use = open_descriptors(pid);
    ASSERT_TRUE(set_limit(pid, RLIMIT_NOFILE, in_use + 8, in_use + 8));
    std::vector<std::unique_ptr<Socket>> clients;
    // 20 connections against 8 spare descriptors make accept fail.
    for (int i = 0; i < 20; ++i)
        clients.push_back(std::make_unique<Socket>(folder.http));
    std::this_thread::sleep_for(300ms);
    // The accept loop waits instead of spinning on the failure.
    const double cpu_before = cpu_seconds(pid);
    std::this_thread::sleep_for(2s);
    // Less than 0.1 s of CPU over 2 s.
    EXPECT_LT(cpu_seconds(pid) - cpu_before, 0.1);
    const auto err = server->err();
    const std::string note = "cannot accept connections: Too many open files";
    ASSERT_NE(err.find(note), std::string::npos) << err;
    // The note appears once, however many accepts failed.
    EXPECT_EQ(err.find(note, err.find(note) + 1), std::string::npos) << "said more than once";

    // Once connections close, it serves again.
    clients.clear();
    // Dropping the sockets freed descriptors; the process must still be alive and answer.
    ASSERT_TRUE(server->running()) << server->err();
    HttpClient client(folder.http);
    EXPECT_EQ(client.get("/health").status, 200);
    server->signal(SIGTERM);
    EXPECT_EQ(server->wait(20s), 0);
}

// A datagram socket in the role of the service manager's notification socket:
// a file path, or an abstract name written with a leading '@'.
class NotifySocket {
  public:
    // The address must fit in sun_path. The zeroed sockaddr_un supplies a terminator for paths.
    // For "@name", the first byte becomes NUL, which makes an abstract name whose length counts
    // exactly the bytes given. A path starting with '/' adds one byte to the length, so its
    // terminating NUL is included.
    explicit NotifySocket(std::string address) : address_(std::move(address)) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        std::memcpy(at.sun_path, address_.data(), address_.size());
        if (address_.front() == '@')
            at.sun_path[0] = '\0';
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) +
                                                   address_.size() + (address_[0] == '/'));
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), length) != 0)
            ADD_FAILURE() << "cannot bind " << address_ << ": " << std::strerror(errno);
    }
    ~NotifySocket() { ::close(fd_); }
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    const std::string& address() const { return address_; }

    // The next message, or nullopt when none came in time.
    std::optional<std::string> receive(std::chrono::milliseconds timeout) {
        // Waits up to timeout for a datagram; a timeout or a poll error gives nullopt. With 0 ms
        // it takes only what is already queued.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1)
            return std::nullopt;
        // A datagram longer than 4096 bytes is cut to that size.
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0)
            return std::nullopt;
        return std::string(buffer, static_cast<std::size_t>(n));
    }

  private:
    std::string address_;
    int fd_ = -1;
};

// True when assignment is a whole line of message: "READY=1" matches "READY=1\nSTATUS=x" but not
// "READY=10".
bool says(const std::string& message, const std::string& assignment) {
    return ("\n" + message + "\n").find("\n" + assignment + "\n") != std::string::npos;
}

TEST(Server, TellsTheServiceManagerItIsReadyOnceItServesAndWhenItStops) {
    for (const bool abstract : {false, true}) {
        SCOPED_TRACE(abstract ? "abstract socket name" : "socket file");
        ServerFolder folder;
        // The abstract name holds this process id and the HTTP port, so that concurrent runs use
        // different names.
        NotifySocket notify(abstract ? "@dero-test-notify-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(folder.http)
                                     : (folder.dir / "notify").string());
        // The server finds the socket through NOTIFY_SOCKET in its environment.
        auto server = folder.start({{"NOTIFY_SOCKET", notify.address()}});
        auto ready = notify.receive(20s);
        ASSERT_TRUE(ready) << server->err();
        EXPECT_TRUE(says(*ready, "READY=1")) << *ready;
        // When it says so, the start-up is over: its lines are logged and both
        // transports accept.
        EXPECT_EQ(folder.count_log("Conexão realizada com sucesso"), 1);
        EXPECT_TRUE(wait_for_port(folder.http, 1s));
        EXPECT_TRUE(wait_for_port(folder.tcp, 1s));

        server->signal(SIGTERM);
        // After SIGTERM, the next datagram must announce the stop, and the process then exits with
        // 0.
        auto stopping = notify.receive(20s);
        ASSERT_TRUE(stopping);
        EXPECT_TRUE(says(*stopping, "STOPPING=1")) << *stopping;
        EXPECT_EQ(server->wait(20s), 0);
    }
}

TEST(Server, AFailedStartNeverSaysReady) {
    ServerFolder folder("", {}, "abc");
    NotifySocket notify((folder.dir / "notify").string());
    auto server = folder.start({{"NOTIFY_SOCKET", notify.address()}});
    // Port text "abc" makes the start fail with status 3, as in the start-up failure test.
    EXPECT_EQ(server->wait(20s), 3);
    std::vector<std::string> messages;
    // Drains every queued datagram without waiting, since the process has already exited.
    while (auto message = notify.receive(0ms))
        messages.push_back(*message);
    for (const auto& message : messages)
        EXPECT_FALSE(says(message, "READY=1")) << message;
    // Between attempts it asks for more time to start.
    ASSERT_EQ(messages.size(), 1u);
    // Two connection attempts leave one gap between them, hence exactly one message.
    EXPECT_NE(messages[0].find("EXTEND_TIMEOUT_USEC="), std::string::npos) << messages[0];
}

}  // namespace
}  // namespace dero::test
