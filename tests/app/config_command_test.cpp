/*
 * Runs the config command of the dero binary through run_dero and checks its exit code, standard
 * output, standard error and the files it leaves behind. Each test gets a fresh working folder for
 * --dir and a separate system folder passed through DERO_MOBILE_SYSTEM_DIR, so lookup only sees
 * files the test writes. Log lines are compared after without_time_stamps strips their time
 * stamps.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "config/cipher.hpp"
#include "config/ini_file.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace dero {
namespace {

using test::run_dero;

// Checks a 19-character stamp against a template in which each '0' stands for any digit and every
// other character must match exactly; a stamp one digit short fails on size alone (18 against 19).
bool is_time_stamp(const std::string& s) {  // dd/mm/yyyy hh:nn:ss
    const std::string shape = "00/00/0000 00:00:00";
    if (s.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i])
            return false;
    }
    return true;
}

// The texts of CR LF log lines whose time stamps have the default regional form.
std::vector<std::string> without_time_stamps(const std::string& log) {
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = log.find("\r\n", start);
        if (end == std::string::npos) {
            // A final fragment with no CR LF is kept with a prefix and ends the scan; an empty log
            // gives an empty vector.
            texts.push_back("unterminated: " + log.substr(start));
            break;
        }
        const std::string line = log.substr(start, end - start);
        // 22 is the 19-character stamp plus the three characters of " - "; the text starts right
        // after them.
        if (line.size() >= 22 && is_time_stamp(line.substr(0, 19)) &&
            line.compare(19, 3, " - ") == 0) {
            texts.push_back(line.substr(22));
        } else {
            // Bad lines are kept with a prefix instead of being dropped, so a mismatch shows up in
            // the compared vector.
            texts.push_back("malformed: " + line);
        }
        start = end + 2;
    }
    return texts;
}

// A working folder for --dir and an empty system folder.
class ConfigCommand : public ::testing::Test {
  protected:
    test::RunResult run(std::vector<std::string> args) {
        // Every run points the system folder at the fixture's own temp folder, so nothing outside
        // the test is found.
        return run_dero(args, {{"DERO_MOBILE_SYSTEM_DIR", system.path().string()}});
    }
    std::string dir() const { return work.path().string(); }

    test::TempDir work;
    test::TempDir system;
};

TEST_F(ConfigCommand, ShowConvertsAPlainSectionAndMasksThePassword) {
    work.write("Zozuzuz32.dll",
               "[CONEXAO]\r\nUSUARIO=vendas\r\nPASS=segredo\r\nSERVER=oraprod\r\n"
               "[CONEXAO_SYNC]\r\nA=1\r\n");
    const auto result = run({"config", "show", "--dir", dir()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Configuration file: " + (work / "Zozuzuz32.dll").string() +
                              "\nUser: vendas\nPassword: ********\nServer: oraprod\nPort: 211\n");
    // The password must not appear anywhere in standard output, not only on the masked line.
    EXPECT_EQ(result.out.find("segredo"), std::string::npos);

    config::IniFile ini(work / "Zozuzuz32.dll");
    EXPECT_FALSE(ini.has_section("CONEXAO"));
    EXPECT_FALSE(ini.has_section("CONEXAO_SYNC"));
    // The input had no port; the converted file holds 211, the same value that is printed as Port.
    EXPECT_EQ(ini.read("SINCRONISMO", "PORTA_SINCRONISMO"), "211");

    // The same log lines as start-up, in the working folder's LOG.
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(work / "LOG")) {
        log += work.read("LOG/" + entry.path().filename().string());
    }
    // Non-ASCII characters are written as single-byte escapes, so the comparison is byte for byte.
    const std::vector<std::string> expected = {
        "Caminho Dravolk: " + (work / "Zozuzuz32.dll").string(),
        "ControlaCreate",
        "Iniciando aplica\xE7\xE3o",
        "Porta sincronismo: ",
        "Erro ao ler a porta",
        "Capturando dados de conex\xE3o da aplica\xE7\xE3o"};
    EXPECT_EQ(without_time_stamps(log), expected) << log;

    // Run again: the file is already in its final form.
    const std::string converted = work.read("Zozuzuz32.dll");
    const auto again = run({"config", "show", "--dir", dir()});
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(again.out, result.out);
    EXPECT_EQ(work.read("Zozuzuz32.dll"), converted);
}

TEST_F(ConfigCommand, ShowFindsTheFileInTheSystemFolder) {
    system.write("Zozuzuz32.dll",
                 "[CONEXAO]\r\nUSUARIO=sys\r\n[SINCRONISMO]\r\nPORTA_SINCRONISMO=9000\r\n");
    const auto result = run({"config", "show", "--dir", dir()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // Keys absent from the file print as "(not set)", while the port comes from the file.
    EXPECT_EQ(result.out, "Configuration file: " + (system / "Zozuzuz32.dll").string() +
                              "\nUser: sys\nPassword: (not set)\nServer: (not set)\nPort: 9000\n");
}

TEST_F(ConfigCommand, ShowWithoutAFileSaysWhereItLooked) {
    const auto result = run({"config", "show", "--dir", dir()});
    // A missing file gives exit code 1 and nothing on standard output, and the error names the
    // file and both folders searched.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("Zozuzuz32.dll"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(dir()), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(system.path().string()), std::string::npos) << result.err;
}

TEST_F(ConfigCommand, ShowReportsAValueThatIsNotCipherText) {
    // Section and key names are enciphered but the value is left as plain text, which show must
    // reject.
    work.write("Zozuzuz32.dll", "[" + config::Crypt("C", "CONEXAO") + "]\r\n" +
                                    config::Crypt("C", "SERVER") + "=oraprod\r\n");
    const auto result = run({"config", "show", "--dir", dir()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("SERVER"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("not cipher text"), std::string::npos) << result.err;
}

TEST_F(ConfigCommand, ShowRejectsAMissingWorkingFolder) {
    const auto result = run({"config", "show", "--dir", (work / "absent").string()});
    EXPECT_NE(result.exit_code, 0);
    EXPECT_NE(result.err.find("absent"), std::string::npos) << result.err;
}

TEST_F(ConfigCommand, CryptBothWays) {
    const auto enciphered = run({"config", "crypt", "C", "vendas"});
    ASSERT_EQ(enciphered.exit_code, 0) << enciphered.err;
    ASSERT_EQ(enciphered.out.size(), 15u) << enciphered.out;  // offset + 6 bytes + new line
    // The first 14 characters are hex digits and the new line sits at index 14, so
    // find_first_not_of returns 14.
    EXPECT_EQ(enciphered.out.find_first_not_of("0123456789ABCDEF"), 14u) << enciphered.out;
    const auto deciphered =
        run({"config", "crypt", "D", enciphered.out.substr(0, enciphered.out.size() - 1)});
    EXPECT_EQ(deciphered.exit_code, 0);
    EXPECT_EQ(deciphered.out, "vendas\n");

    EXPECT_EQ(run({"config", "crypt", "D", "0030C670"}).out, "abc\n");

    const auto bad = run({"config", "crypt", "D", "xyz"});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_NE(bad.err.find("not cipher text"), std::string::npos) << bad.err;

    // An unknown mode and a missing text argument both fail with a nonzero exit.
    EXPECT_NE(run({"config", "crypt", "X", "abc"}).exit_code, 0);
    EXPECT_NE(run({"config", "crypt", "C"}).exit_code, 0);
}

TEST_F(ConfigCommand, HelpDescribesTheSubcommands) {
    const auto help = run({"config", "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("show"), std::string::npos);
    EXPECT_NE(help.out.find("crypt"), std::string::npos);
    EXPECT_NE(run({"config", "show", "--help"}).out.find("--dir"), std::string::npos);
}

}  // namespace
}  // namespace dero
