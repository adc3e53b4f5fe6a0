// The customer list through the real server: dero-mobile serve on a demo
// database, called over HTTP as a handheld does (count, then windows).

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <thread>

#include "demo/fixture.hpp"
#include "support/net_client.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace dero::methods::lists::test {
namespace {

using namespace std::chrono_literals;
using ::dero::test::HttpClient;

// Methods are reached as this prefix plus the method name, followed by the arguments as path
// segments.
const std::string kBase = "/datasnap/rest/TServerMethods1/";

class ServedLists : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order of declaration, so server_ goes before dir_ and
    // demo_, whose folder and database file the server is given.
    ServedLists() : http_(::dero::test::free_port()), tcp_(::dero::test::free_port()) {
        server_ = ::dero::test::serve_folder(
            dir_.path(), "sqlite:" + demo_.database_file().string(), http_, tcp_);
    }

    // The log lines after `from`, without the writer's "Erro: ".
    std::vector<std::string> module_lines_since(std::size_t from) {
        // Only lines starting with "Erro: " are kept, minus that prefix, and lines from
        // "ServerMethods - " are dropped. For example, "Erro: Obtendo Cliente: C" becomes "Obtendo
        // Cliente: C".
        auto lines = ::dero::test::log_texts(dir_.path());
        std::vector<std::string> out;
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind("Erro: ", 0) == 0 &&
                lines[i].rfind("Erro: ServerMethods - ", 0) != 0)
                out.push_back(lines[i].substr(6));
        return out;
    }
    std::size_t log_size() { return ::dero::test::log_texts(dir_.path()).size(); }

    demo::Fixture demo_;
    ::dero::test::TempDir dir_;
    std::uint16_t http_, tcp_;
    std::unique_ptr<::dero::test::ChildProcess> server_;
};

TEST_F(ServedLists, CountThenWindowsDeliverEveryCustomerOnceInCodeOrder) {
    HttpClient client(http_);
    auto r = client.get(kBase + "GetJSONListaCliente/x/1/T/0/0");
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string session = r.session_id();
    const auto count = boost::json::parse(r.body).at("result").at(0);
    const auto total = std::stoll(std::string(
        count.at("fields").at("FListaCliente").at(0).at("fields").at("FQtd_Registro").as_string()));
    ASSERT_GT(total, 1);

    std::vector<long long> codes;
    std::vector<std::string> names;
    // Recording the log size here restricts the later log check to lines written by the window
    // requests.
    const std::size_t before_window = log_size();
    // Windows cover four codes each, inclusive, so a total of 10 asks for 1-4, 5-8 and 9-12. Names
    // are kept only from the first window because only its log lines are checked.
    for (long long first = 1; first <= total; first += 4) {
        r = client.get(kBase + "GetJSONListaCliente/x/1/I/" + std::to_string(first) + "/" +
                           std::to_string(first + 3),
                       {{"Pragma", "dssession=" + session}});
        ASSERT_EQ(r.status, 200) << r.body;
        const auto reply = boost::json::parse(r.body);
        for (const auto& c : reply.at("result").at(0).at("fields").at("FListaCliente").as_array()) {
            const auto& f = c.at("fields");
            codes.push_back(std::stoll(std::string(f.at("FCd_Cliente").as_string())));
            if (first == 1)
                names.push_back(std::string(f.at("FNome_Cliente").as_string()));
        }
    }
    EXPECT_EQ(static_cast<long long>(codes.size()), total);
    // Sorted with no adjacent duplicates proves that the windows neither overlap nor reorder
    // customers.
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
    EXPECT_EQ(codes.front(), 1);  // the walk-in customer

    // A window past the last customer, sent without the session, must come back as a null result
    // rather than an empty array.
    r = client.get(kBase + "GetJSONListaCliente/x/1/I/" + std::to_string(total + 1) + "/" +
                   std::to_string(total + 4));
    EXPECT_EQ(r.body, R"({"result":[null]})");

    // The first window's lines: one per customer, then the closing lines.
    auto lines = module_lines_since(before_window);
    ASSERT_GE(lines.size(), names.size() + 2);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(lines[i], "Obtendo Cliente: " + names[i]);
    EXPECT_EQ(lines[names.size()], "Cliente - Processo Finalizado.");
    EXPECT_EQ(lines[names.size() + 1], "----------------------------");
}

}  // namespace
}  // namespace dero::methods::lists::test
