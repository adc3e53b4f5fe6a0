/*
 * Locates the configuration file, reads it once into an IniFile and fills a ConnectionSettings
 * from it: the regional formats, three enciphered connection values and the sync port.
 * P_Cryptografia_Conexao runs on the file before any value is read. Errors from the regional
 * section and from IniFile reach the caller as ConfigError.
 */
#include "config/connection_settings.hpp"

#include "config/cipher.hpp"
#include "config/config_file.hpp"
#include "config/connection_section.hpp"
#include "config/ini_file.hpp"
#include "config/regional_section.hpp"

namespace dero::config {

namespace {

// Finds a connection value and deciphers it; a key that is not there leaves it empty.
std::string read_enciphered(const IniFile& ini, std::string_view key) {
    std::string value;
    std::string section;
    std::string stored_key;
    // When the lookup fails or finds an empty value, the value is returned without calling
    // decipher.
    if (!F_CarregaDravo(ini, key, value, section, stored_key) || value.empty())
        return value;
    try {
        return decipher(value);
    } catch (const CipherError&) {
        // The CipherError becomes a ConfigError naming the file, the requested key, and the
        // section and key where the value was found.
        throw ConfigError("configuration file " + ini.path().string() + ": the value of " +
                          std::string(key) + " (section [" + section + "], key " + stored_key +
                          ") is not cipher text");
    }
}

ConnectionSettings load(const std::filesystem::path& file, const log::Writer& log) {
    IniFile ini(file);
    P_Cryptografia_Conexao(ini);
    log("Iniciando aplicação");

    ConnectionSettings settings;
    settings.file = file;
    try {
        // read_regional_settings throws std::runtime_error for an unusable entry; it is rethrown
        // as ConfigError with the same message.
        settings.regional = read_regional_settings(ini);
    } catch (const std::runtime_error& e) {
        throw ConfigError(e.what());
    }
    settings.vUsuario = read_enciphered(ini, kUserKey);
    settings.vSenha = read_enciphered(ini, kPasswordKey);
    settings.vDataBase = read_enciphered(ini, kServerKey);

    settings.vPortaSync = ini.read(kPortSection, kPortKey);
    log("Porta sincronismo: " + settings.vPortaSync);
    // An absent or empty port falls back to kDefaultPort after P_Cryptografia_Porta runs on the
    // file; the log line above then shows an empty port.
    if (settings.vPortaSync.empty()) {
        log("Erro ao ler a porta");
        P_Cryptografia_Porta(ini);
        settings.vPortaSync = kDefaultPort;
    }
    log("Capturando dados de conexão da aplicação");
    return settings;
}

}  // namespace

ConnectionSettings load_connection_settings(const std::filesystem::path& working_folder,
                                            const log::Writer& log) {
    const std::filesystem::path file = CaminhoArquivoIni(working_folder, log);
    log("ControlaCreate");
    // An empty path from CaminhoArquivoIni means neither folder held the file; the message names
    // both folders and the variable that changes the system folder.
    if (file.empty()) {
        throw ConfigFileNotFound(
            "no configuration file " + std::string(kConfigFileName) + " in the working folder " +
            working_folder.string() + " nor in the system folder " + system_folder().string() +
            " (set " + std::string(kSystemFolderVariable) + " to use another system folder)");
    }
    try {
        return load(file, log);
    } catch (const IniError& e) {
        throw ConfigError(e.what());
    }
}

}  // namespace dero::config
