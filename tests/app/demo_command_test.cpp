/*
 * Drives the built program's demo command end to end, through run_dero and through a child server
 * process. It checks the folder layout and the configuration file the command writes, and that a
 * second run keeps files that already exist. It also checks that an explicit port is written into
 * an existing folder's configuration when that folder is served, and that an out-of-range scale
 * fails before any database is created.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_binary.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace dero {
namespace {

using test::run_dero;

TEST(DemoCommand, CreatesWhatIsMissingAndKeepsWhatExists) {
    test::TempDir dir;
    const auto folder = dir.path() / "demo";
    // With --no-serve the command only builds the folder and returns, so its exit code and files
    // can be checked at once.
    auto first = run_dero(
        {"demo", "--no-serve", "--dir", folder.string(), "--scale", "20", "--port", "2500"});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    for (const char* name : {"demo.db", "demo.db.sequences", "Zozuzuz32.dll", "Imagens/Produtos",
                             "Imagens/Servicos", "Documentos"}) {
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    }
    const std::string config = dir.read("demo/Zozuzuz32.dll");
    for (const char* line : {"[CONEXAO]", "SERVER=sqlite:demo.db", "USUARIO=demo", "PASS=demo",
                             "PORTA_SINCRONISMO=2500"}) {
        EXPECT_NE(config.find(line), std::string::npos) << line;
    }

    // A second run keeps the database and a configuration the administrator changed.
    dir.write("demo/Zozuzuz32.dll", "[CONEXAO]\r\nSERVER=sqlite:other.db\r\n");
    // The replacement configuration has no USUARIO, PASS or port line, so the exact comparison
    // after the second run shows that the file was neither merged nor regenerated. The size taken
    // here is compared later to show that demo.db was not rebuilt.
    const auto size = std::filesystem::file_size(folder / "demo.db");
    // The scale differs from the first run's 20, so keeping demo.db is the command's choice and
    // not the result of equal input.
    auto second = run_dero({"demo", "--no-serve", "--dir", folder.string(), "--scale", "30"});
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_NE(second.out.find("exists, kept"), std::string::npos);
    EXPECT_EQ(dir.read("demo/Zozuzuz32.dll"), "[CONEXAO]\r\nSERVER=sqlite:other.db\r\n");
    EXPECT_EQ(std::filesystem::file_size(folder / "demo.db"), size);
}

TEST(DemoCommand, AnExplicitPortIsServedOnAnExistingFolderToo) {
    using namespace std::chrono_literals;
    test::TempDir dir;
    const auto folder = dir.path() / "demo";
    auto made = run_dero(
        {"demo", "--no-serve", "--dir", folder.string(), "--scale", "20", "--port", "2500"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    // The server also takes the port after it (TCP): find two free ones.
    std::uint16_t port = test::free_port();
    // Draws a new free port up to 20 times until port + 1 is also free. After the last draw the
    // test goes on with whatever port it holds.
    for (int i = 0; i < 20 && !test::port_is_free(port + 1); ++i)
        port = test::free_port();

    test::ChildProcess server(test::server_binary(),
                              {"demo", "--dir", folder.string(), "--port", std::to_string(port)},
                              dir.path());
    EXPECT_TRUE(test::wait_for_port(port, 30s)) << server.out() << server.err();
    // The folder was made with port 2500, so serving it on another explicit port must be reported
    // and must rewrite PORTA_SINCRONISMO, unlike the configuration that the first test keeps.
    EXPECT_NE(server.out().find("port changed from 2500 to " + std::to_string(port)),
              std::string::npos)
        << server.out();
    EXPECT_NE(dir.read("demo/Zozuzuz32.dll").find("PORTA_SINCRONISMO=" + std::to_string(port)),
              std::string::npos);
}

TEST(DemoCommand, RefusesAScaleOutOfRange) {
    test::TempDir dir;
    // Scale 0 is refused. The absence of demo.db shows the check runs before the database is
    // written.
    auto result =
        run_dero({"demo", "--no-serve", "--dir", (dir.path() / "demo").string(), "--scale", "0"});
    EXPECT_NE(result.exit_code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "demo" / "demo.db"));
}

}  // namespace
}  // namespace dero
