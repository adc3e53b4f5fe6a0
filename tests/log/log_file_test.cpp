/*
 * Tests LogFile and Writer: each write appends one CRLF-terminated line, a timestamp formatted by
 * the current regional settings, a separator and the text, to a monthly file under a LOG folder.
 * The fixture gives LogFile a lambda returning its now member, so a test moves the clock by
 * assigning now before a write. Other tests cover appending, creating folders, writes that must
 * not throw when the folder is blocked or the clock throws, and many threads sharing one LogFile.
 */
#include "log/log_file.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "regional/regional.hpp"
#include "support/temp_dir.hpp"

namespace dero::log {
namespace {

// A log file in a temporary folder whose clock the test sets.
class LogFileTest : public ::testing::Test {
  protected:
    // Regional settings are process-wide, so each test starts from the defaults whatever an
    // earlier test left set.
    void SetUp() override { regional::set_current(regional::Settings{}); }

    // now and dir are declared before file so both exist before file's initialiser reads
    // dir.path() and captures the clock.
    DateTime now{2026, 12, 10, 2, 34, 9, 0};
    test::TempDir dir;
    LogFile file{dir.path(), [this] { return now; }};
};

// Splits on CRLF; text after the last CRLF is kept with an UNTERMINATED: prefix so a missing
// terminator fails later checks instead of vanishing. For a, CRLF, b it yields a and
// UNTERMINATED:b; an empty string yields no lines.
std::vector<std::string> crlf_lines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back("UNTERMINATED:" + content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST_F(LogFileTest, BothSeparatorsAndTheLineFormat) {
    // The expected lines show kModuleSeparator adding Erro: after the dash while kStartupSeparator
    // adds nothing.
    Writer startup(file, kStartupSeparator);
    Writer module(file, kModuleSeparator);
    // write and the call operator are used interchangeably; each produces one line.
    startup.write("Iniciando aplicação");
    module("Cliente - Processo Finalizado.");
    now = DateTime::date(2026, 12, 10);  // midnight still shows its time
    startup("Porta sincronismo: 211");
    // The accented letters come out as one byte each rather than their two-byte UTF-8 form, and
    // the file name puts the month before the year.
    EXPECT_EQ(dir.read("LOG/Log_12_2026.txt"),
              "10/12/2026 02:34:09 - Iniciando aplica\xE7\xE3o\r\n"
              "10/12/2026 02:34:09 - Erro: Cliente - Processo Finalizado.\r\n"
              "10/12/2026 00:00:00 - Porta sincronismo: 211\r\n");
}

TEST_F(LogFileTest, TimeStampFollowsTheRegionalSettings) {
    regional::Settings s;
    s.short_date_format = "yyyy-mm-dd";
    s.long_time_format = "hh:nn:ss.zzz";
    regional::set_current(s);
    // With the .zzz format a millisecond of 7 prints zero-padded as 007.
    now.millisecond = 7;
    Writer(file, kStartupSeparator)("x");
    // Restored before the check so the shared settings are back to default even when the
    // expectation fails.
    regional::set_current(regional::Settings{});
    EXPECT_EQ(dir.read("LOG/Log_12_2026.txt"), "2026-12-10 02:34:09.007 - x\r\n");
}

TEST_F(LogFileTest, EachMonthHasItsOwnFile) {
    Writer log(file, kStartupSeparator);
    now = DateTime{2025, 12, 31, 23, 59, 59, 999};
    log("last of December");
    now = DateTime{2026, 1, 1, 0, 0, 0, 1};
    log("first of January");
    now = DateTime{2026, 3, 5, 8, 0, 0, 0};
    log("March");
    EXPECT_EQ(dir.read("LOG/Log_12_2025.txt"), "31/12/2025 23:59:59 - last of December\r\n");
    // January's file is Log_1, not Log_01: the month number is not padded.
    EXPECT_EQ(dir.read("LOG/Log_1_2026.txt"), "01/01/2026 00:00:00 - first of January\r\n");
    EXPECT_EQ(dir.read("LOG/Log_3_2026.txt"), "05/03/2026 08:00:00 - March\r\n");
    // path_for gives the file for a time without writing, here the March one.
    EXPECT_EQ(file.path_for(now), dir.path() / "LOG" / "Log_3_2026.txt");
}

TEST_F(LogFileTest, AppendsToAnExistingFileAndCreatesMissingFolders) {
    dir.write("LOG/Log_12_2026.txt", "earlier line\r\n");
    Writer(file, kStartupSeparator)("later line");
    EXPECT_EQ(dir.read("LOG/Log_12_2026.txt"),
              "earlier line\r\n10/12/2026 02:34:09 - later line\r\n");

    // A folder three levels deep that does not exist yet; the writer must create all of it along
    // with LOG.
    LogFile nested(dir / "a/b/c", [this] { return now; });
    Writer(nested, kStartupSeparator)("deep");
    EXPECT_EQ(dir.read("a/b/c/LOG/Log_12_2026.txt"), "10/12/2026 02:34:09 - deep\r\n");
}

TEST_F(LogFileTest, AnUnwritableFolderMakesNoCallFail) {
    // A regular file where the LOG folder should be defeats even root.
    dir.write("LOG", "not a folder");
    Writer log(file, kStartupSeparator);
    EXPECT_NO_THROW(log("lost"));

    // Creating LOG/deeper must fail too, because LOG is a file.
    LogFile below_a_file(dir / "LOG/deeper", [this] { return now; });
    EXPECT_NO_THROW(Writer(below_a_file, kModuleSeparator)("lost too"));

    // A clock that throws must not make the write throw either.
    LogFile throwing_clock(dir.path(), []() -> DateTime { throw std::runtime_error("clock"); });
    EXPECT_NO_THROW(Writer(throwing_clock, kStartupSeparator)("lost as well"));
    // The blocking file is left as it was, so none of the failed writes touched it.
    EXPECT_EQ(dir.read("LOG"), "not a folder");
}

TEST_F(LogFileTest, ConcurrentWritersLoseNoLine) {
    // 8 threads of 10,000 lines each must yield exactly 80,000 lines.
    constexpr int kThreads = 8;
    constexpr int kLines = 10'000;
    LogFile shared(dir.path());  // the real clock
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&shared, t] {
            // Odd threads use the module separator and even ones the startup one, so both kinds
            // interleave in one file.
            Writer log(shared, t % 2 ? kModuleSeparator : kStartupSeparator);
            for (int i = 0; i < kLines; ++i) {
                log("thread " + std::to_string(t) + " line " + std::to_string(i) + " ação");
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    // The test may cross a month boundary: gather every file of the folder.
    std::string content;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "LOG")) {
        content += dir.read("LOG/" + entry.path().filename().string());
    }
    const auto lines = crlf_lines(content);
    // A torn or merged line would change this count or fail the checks below.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::set<std::string> seen;
    for (const auto& line : lines) {
        const auto at = line.find("thread ");
        ASSERT_NE(at, std::string::npos) << line;
        ASSERT_TRUE(line.ends_with(" a\xE7\xE3o")) << line;
        // Keying on the text from "thread " on drops timestamp and separator, so the set reaches
        // 80,000 only if every thread and line number appears once.
        seen.insert(line.substr(at));
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
}

}  // namespace
}  // namespace dero::log
