/*
 * Exercises loading connection settings from the INI configuration. It covers which folder's file
 * is chosen and how a plain [CONEXAO] section is enciphered in place and then read. It also covers
 * how a missing synchronism port is written and an obsolete section erased, which lines the
 * start-up log gets, and how one value is rewritten after a login. Finally it checks how the
 * [REGIONAL] section is validated. The fixture sets DERO_MOBILE_SYSTEM_DIR to a temporary system
 * folder per test and gives the start-up writer a fixed clock, so the log's file name and stamp
 * prefix are known in advance.
 */
#include "config/connection_settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "config/cipher.hpp"
#include "config/config_file.hpp"
#include "config/connection_section.hpp"
#include "config/ini_file.hpp"
#include "config/regional_section.hpp"
#include "support/temp_dir.hpp"

namespace dero::config {
namespace {

using Names = std::vector<std::string>;

// Requires at least one upper-case hex digit, so an empty string is not taken for cipher text.
bool is_hex(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// A working folder, a system folder (through DERO_MOBILE_SYSTEM_DIR) and the
// start-up log of the working folder with a fixed clock.
class ConfigTest : public ::testing::Test {
  protected:
    // The third argument 1 overwrites any value already set. TearDown unsets the variable rather
    // than restoring an earlier value.
    void SetUp() override { ::setenv("DERO_MOBILE_SYSTEM_DIR", system.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("DERO_MOBILE_SYSTEM_DIR"); }

    std::filesystem::path config() const { return work / std::string(kConfigFileName); }
    void write_config(const std::string& text) const {
        work.write(std::string(kConfigFileName), text);
    }
    std::string config_text() const { return work.read(std::string(kConfigFileName)); }

    // The log's lines without their time stamps.
    std::vector<std::string> log_lines() const {
        // The fixed clock of log_file makes every start-up line go to this one monthly file.
        const std::string text = work.read("LOG/Log_12_2026.txt");
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            const std::string line = text.substr(start, end - start);
            // Every stamp comes from the fixed clock, so a prefix of fixed length is cut off. The
            // loop expects each line, the last one included, to end with CRLF.
            lines.push_back(line.substr(std::string("10/12/2026 02:34:09 - ").size()));
            start = end + 2;
        }
        return lines;
    }

    // Reads the file from disk on every call, so a test can load twice and see what the first load
    // rewrote.
    ConnectionSettings load() { return load_connection_settings(work.path(), startup); }

    test::TempDir work;
    test::TempDir system;
    // Fixed clock shared by every line that startup writes.
    log::LogFile log_file{work.path(), [] { return DateTime{2026, 12, 10, 2, 34, 9, 0}; }};
    log::Writer startup{log_file, log::kStartupSeparator};
};

// An enciphered connection section as the program writes it.
std::string enciphered_config(const std::string& user, const std::string& pass,
                              const std::string& server) {
    // Section name, key and value are each enciphered separately, and each Crypt("C", ...) call
    // draws its own offset. Two configurations built from the same arguments therefore differ in
    // text.
    return "[" + Crypt("C", "CONEXAO") + "]\r\n" + Crypt("C", "USUARIO") + "=" + Crypt("C", user) +
           "\r\n" + Crypt("C", "PASS") + "=" + Crypt("C", pass) + "\r\n" + Crypt("C", "SERVER") +
           "=" + Crypt("C", server) + "\r\n";
}

TEST_F(ConfigTest, PlainSectionIsEncipheredOnceAndItsValuesAreUsed) {
    write_config(
        "; site settings\r\n"
        "[CONEXAO]\r\n"
        "USUARIO=vendas\r\n"
        "PASS=s3cr\xE9t\r\n"
        "SERVER=oraprod:1521/SUITE\r\n"
        "[SINCRONISMO]\r\n"
        "PORTA_SINCRONISMO=8080\r\n");
    // \xE9 is the Windows-1252 byte for é, and the loaded password comes back in UTF-8.
    const ConnectionSettings s = load();
    EXPECT_EQ(s.vUsuario, "vendas");
    EXPECT_EQ(s.vSenha, "s3crét");
    EXPECT_EQ(s.vDataBase, "oraprod:1521/SUITE");
    EXPECT_EQ(s.vPortaSync, "8080");
    EXPECT_EQ(s.file, config());

    IniFile ini(config());
    const Names sections = ini.sections();
    ASSERT_EQ(sections.size(), 2u);
    // The enciphered replacement is appended at the end of the file, so SINCRONISMO becomes the
    // first section.
    EXPECT_EQ(sections[0], "SINCRONISMO");  // the plain section is gone
    const std::string& section = sections[1];
    EXPECT_TRUE(is_hex(section));
    EXPECT_EQ(decipher(section), "CONEXAO");
    const Names keys = ini.keys(section);
    ASSERT_EQ(keys.size(), 3u);
    const char* plain_keys[] = {"USUARIO", "PASS", "SERVER"};
    const char* plain_values[] = {"vendas", "s3crét", "oraprod:1521/SUITE"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(is_hex(keys[i])) << keys[i];
        EXPECT_EQ(decipher(keys[i]), plain_keys[i]);
        EXPECT_TRUE(is_hex(ini.read(section, keys[i])));
        EXPECT_EQ(decipher(ini.read(section, keys[i])), plain_values[i]);
    }
    // 17 is the length of "; site settings\r\n", so the leading comment must survive the rewrite
    // unchanged.
    EXPECT_EQ(config_text().substr(0, 17), "; site settings\r\n");

    // A second start changes nothing and reads the same values.
    const std::string after_first = config_text();
    const ConnectionSettings again = load();
    // A second load must leave the file byte for byte as it was. Enciphering the section again
    // would draw new offsets and fail this check.
    EXPECT_EQ(config_text(), after_first);
    EXPECT_EQ(again.vUsuario, "vendas");
    EXPECT_EQ(again.vSenha, "s3crét");
    EXPECT_EQ(again.vDataBase, "oraprod:1521/SUITE");
}

TEST_F(ConfigTest, PlainSectionWithoutUserIsLeftAloneAndUnused) {
    // Without USUARIO the plain section is not taken as connection data: the file stays identical
    // and all three values are empty.
    const std::string text =
        "[CONEXAO]\r\nPASS=p\r\nSERVER=s\r\n[SINCRONISMO]\r\nPORTA_SINCRONISMO=211\r\n";
    write_config(text);
    const ConnectionSettings s = load();
    EXPECT_EQ(config_text(), text);
    EXPECT_EQ(s.vUsuario, "");
    EXPECT_EQ(s.vSenha, "");
    EXPECT_EQ(s.vDataBase, "");
}

TEST_F(ConfigTest, NewPlainValuesReplaceAnEarlierEncipheredSection) {
    // The old enciphered section comes before the plain one. Only two sections remain afterwards,
    // so the old one was replaced and not kept beside the new one.
    write_config(enciphered_config("old", "oldpass", "oldserver") +
                 "[CONEXAO]\r\nUSUARIO=new\r\nPASS=newpass\r\nSERVER=newserver\r\n"
                 "[SINCRONISMO]\r\nPORTA_SINCRONISMO=211\r\n");
    const ConnectionSettings s = load();
    EXPECT_EQ(s.vUsuario, "new");
    EXPECT_EQ(s.vSenha, "newpass");
    EXPECT_EQ(s.vDataBase, "newserver");
    EXPECT_EQ(IniFile(config()).sections().size(), 2u);
}

TEST_F(ConfigTest, MissingPortIsWrittenAndTheObsoleteSectionErased) {
    // There is no SINCRONISMO section. The load writes 211 as PORTA_SINCRONISMO and returns it,
    // erases CONEXAO_SYNC, and leaves the unrelated OUTRA section as it was.
    write_config(enciphered_config("u", "p", "s") +
                 "[CONEXAO_SYNC]\r\nPORTA=9000\r\n[OUTRA]\r\nx=1\r\n");
    const ConnectionSettings s = load();
    EXPECT_EQ(s.vPortaSync, "211");
    IniFile ini(config());
    EXPECT_EQ(ini.read("SINCRONISMO", "PORTA_SINCRONISMO"), "211");
    EXPECT_FALSE(ini.has_section("CONEXAO_SYNC"));
    EXPECT_EQ(ini.read("OUTRA", "x"), "1");
    // The port line is logged empty and followed by an error line before the connection data is
    // read.
    EXPECT_EQ(log_lines(),
              (Names{"Caminho Dravolk: " + config().string(), "ControlaCreate",
                     "Iniciando aplica\xE7\xE3o", "Porta sincronismo: ", "Erro ao ler a porta",
                     "Capturando dados de conex\xE3o da aplica\xE7\xE3o"}));
}

TEST_F(ConfigTest, LogLinesOfAStartWithAPort) {
    write_config(enciphered_config("u", "p", "s") + "[SINCRONISMO]\r\nPORTA_SINCRONISMO=211\r\n");
    load();
    EXPECT_EQ(log_lines(), (Names{"Caminho Dravolk: " + config().string(), "ControlaCreate",
                                  "Iniciando aplica\xE7\xE3o", "Porta sincronismo: 211",
                                  "Capturando dados de conex\xE3o da aplica\xE7\xE3o"}));
}

TEST_F(ConfigTest, WorkingFolderWinsOverTheSystemFolder) {
    system.write(std::string(kConfigFileName), enciphered_config("system", "p", "s"));
    // Only the system folder has the file, so its path is returned. Once the working folder has
    // one, the working folder wins.
    EXPECT_EQ(CaminhoArquivoIni(work.path(), startup), system / std::string(kConfigFileName));
    EXPECT_EQ(load().vUsuario, "system");

    write_config(enciphered_config("local", "p", "s"));
    EXPECT_EQ(CaminhoArquivoIni(work.path(), startup), config());
    EXPECT_EQ(load().vUsuario, "local");
}

TEST_F(ConfigTest, NoFileIsAClearErrorAfterTwoLogLines) {
    // A folder with the configuration file's name exists but is not a regular file, so both
    // candidate folders are refused.
    work.write(std::string(kConfigFileName) + "/inside", "a folder is not the file");
    EXPECT_EQ(CaminhoArquivoIni(work.path(), startup), std::filesystem::path());
    try {
        load();
        FAIL() << "no error";
    } catch (const ConfigFileNotFound& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(work.path().string()), std::string::npos) << message;
        EXPECT_NE(message.find(system.path().string()), std::string::npos) << message;
    }
    // One Caminho Dravolk line with an empty path is logged per folder tried, then ControlaCreate.
    // The error comes before the Iniciando line.
    EXPECT_EQ(log_lines(), (Names{"Caminho Dravolk: ", "Caminho Dravolk: ", "ControlaCreate"}));
}

TEST_F(ConfigTest, SystemFolderDefault) {
    ::unsetenv("DERO_MOBILE_SYSTEM_DIR");
    EXPECT_EQ(system_folder(), std::filesystem::path("/etc/dero-mobile"));
    // The returned folder ends with a separator and holds test_config.
    EXPECT_EQ(RetornaCaminhoEXE().filename(), std::filesystem::path());  // ends with a separator
    EXPECT_TRUE(std::filesystem::exists(RetornaCaminhoEXE() / "test_config"));
}

TEST_F(ConfigTest, StoredValueThatIsNotCipherTextNamesTheKey) {
    const std::string section = Crypt("C", "CONEXAO");
    const std::string pass_key = Crypt("C", "PASS");
    // The PASS key is enciphered but its value is plain. The error must name both the plain key
    // and its stored enciphered spelling so the line can be found in the file.
    write_config("[" + section + "]\r\n" + Crypt("C", "USUARIO") + "=" + Crypt("C", "u") + "\r\n" +
                 pass_key + "=plain password\r\n[SINCRONISMO]\r\nPORTA_SINCRONISMO=1\r\n");
    try {
        load();
        FAIL() << "no error";
    } catch (const ConfigError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("PASS"), std::string::npos) << message;
        EXPECT_NE(message.find(pass_key), std::string::npos) << message;
    }
}

TEST_F(ConfigTest, CarregaDravoFindsTheFirstKeyWhoseNameDeciphers) {
    const std::string good_section = Crypt("C", "ANY NAME");
    const std::string user_key = Crypt("C", "USUARIO");
    const std::string user_value = Crypt("C", "first");
    // Sections are scanned in order. The plain CONEXAO is skipped, and "[not hex]" cannot be
    // deciphered. The good section then holds a non-cipher key name and a lower-case usuario
    // before the match. A later CONEXAO section also has USUARIO, which must not win.
    write_config(
        "[CONEXAO]\r\nUSUARIO=plain\r\n"  // the plain section is skipped
        "[not hex]\r\n" +
        Crypt("C", "USUARIO") +
        "=x\r\n"  // section does not decipher
        "[" +
        good_section +
        "]\r\n"
        "zz=not a cipher name\r\n" +
        Crypt("C", "usuario") + "=wrong case\r\n" +  // compared case-sensitively
        user_key + "=" + user_value +
        "\r\n"
        "[" +
        Crypt("C", "CONEXAO") + "]\r\n" + Crypt("C", "USUARIO") + "=" + Crypt("C", "second") +
        "\r\n");
    IniFile ini(config());
    std::string value = "stale", descr = "stale", descr1 = "stale";
    // The value, section name and key name come back as stored, still enciphered.
    ASSERT_TRUE(F_CarregaDravo(ini, "USUARIO", value, descr, descr1));
    EXPECT_EQ(value, user_value);
    EXPECT_EQ(descr, good_section);
    EXPECT_EQ(descr1, user_key);

    EXPECT_FALSE(F_CarregaDravo(ini, "SERVER", value, descr, descr1));
    // On a miss the value is cleared rather than left as "stale".
    EXPECT_EQ(value, "");
}

TEST_F(ConfigTest, RewritingAValueAfterALoginKeepsItsPlace) {
    write_config(enciphered_config("u", "old", "s") + "[SINCRONISMO]\r\nPORTA_SINCRONISMO=211\r\n");
    // Key order of the enciphered section before the rewrite.
    const Names before = IniFile(config()).keys(IniFile(config()).sections()[0]);
    {
        IniFile ini(config());
        // True only when the key exists. An absent key writes nothing, as the unchanged section
        // count shows.
        EXPECT_TRUE(rewrite_connection_value(ini, "PASS", "typed"));
        EXPECT_FALSE(rewrite_connection_value(ini, "ABSENT", "x"));
    }
    IniFile ini(config());
    EXPECT_EQ(ini.sections().size(), 2u);
    // The same enciphered key spellings in the same order show that only PASS's value changed in
    // place.
    EXPECT_EQ(ini.keys(ini.sections()[0]), before);
    EXPECT_EQ(load().vSenha, "typed");
}

TEST_F(ConfigTest, RegionalSection) {
    write_config(
        "[REGIONAL]\r\nDECIMAL_SEPARATOR=.\r\nTHOUSAND_SEPARATOR=,\r\n"
        "SHORT_DATE_FORMAT=yyyy-mm-dd\r\nCURRENCY_SYMBOL=US$\r\nNEGATIVE_CURRENCY_FORMAT=0\r\n");
    const regional::Settings s = read_regional_settings(IniFile(config()));
    EXPECT_EQ(s.currency_symbol, "US$");
    // Keys absent from the section keep their defaults, and a missing file gives all defaults.
    EXPECT_EQ(s.currency_format, 2);  // the default
    EXPECT_EQ(s.negative_currency_format, 0);
    EXPECT_EQ(s.decimal_separator, '.');
    EXPECT_EQ(s.thousand_separator, ',');
    EXPECT_EQ(s.short_date_format, "yyyy-mm-dd");
    EXPECT_EQ(s.long_time_format, "hh:nn:ss");  // the default

    const regional::Settings defaults = read_regional_settings(IniFile(work / "absent.ini"));
    EXPECT_EQ(defaults.decimal_separator, ',');
    EXPECT_EQ(defaults.short_date_format, "dd/mm/yyyy");

    struct Bad {
        const char* text;
        const char* key;
    };
    // Each case must raise a runtime_error naming the offending key. The cases are: a
    // two-character separator, an empty one, equal decimal and thousand separators (blamed on the
    // decimal one), a digit, an empty date format, CURRENCY_FORMAT 4, and negative formats 16 and
    // -1.
    const Bad cases[] = {
        {"DECIMAL_SEPARATOR=,,", "DECIMAL_SEPARATOR"},
        {"THOUSAND_SEPARATOR=", "THOUSAND_SEPARATOR"},
        {"DECIMAL_SEPARATOR=.\r\nTHOUSAND_SEPARATOR=.", "DECIMAL_SEPARATOR"},
        {"DECIMAL_SEPARATOR=5", "DECIMAL_SEPARATOR"},
        {"SHORT_DATE_FORMAT=", "SHORT_DATE_FORMAT"},
        {"CURRENCY_FORMAT=4", "CURRENCY_FORMAT"},
        {"NEGATIVE_CURRENCY_FORMAT=16", "NEGATIVE_CURRENCY_FORMAT"},
        {"NEGATIVE_CURRENCY_FORMAT=-1", "NEGATIVE_CURRENCY_FORMAT"},
    };
    for (const auto& c : cases) {
        // The whole file is replaced each time, so only that case's keys are set.
        write_config(std::string("[REGIONAL]\r\n") + c.text + "\r\n");
        try {
            read_regional_settings(IniFile(config()));
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace dero::config
