/*
 * Converts and looks up the enciphered connection section of an IniFile. P_Cryptografia_Conexao
 * reads the plain values, erases any older enciphered copy, writes each name and value enciphered,
 * and flushes. F_CarregaDravo finds a value by deciphering key names, and rewrite_connection_value
 * writes a new value under the names it reports.
 */
#include "config/connection_section.hpp"

#include "config/cipher.hpp"

namespace dero::config {

void P_Cryptografia_Conexao(IniFile& ini) {
    if (!ini.has_key(kPlainSection, kUserKey))
        return;
    const std::string user = ini.read(kPlainSection, kUserKey);
    const std::string password = ini.read(kPlainSection, kPasswordKey);
    const std::string server = ini.read(kPlainSection, kServerKey);
    // An enciphered section from an earlier conversion would come first in file
    // order and hide the new values: it goes before the new one is written.
    for (const auto& stale : ini.sections()) {
        try {
            // The plain "CONEXAO" name is not hex text, so deciphering it throws and it is
            // skipped.
            if (decipher(stale) == kPlainSection)
                ini.erase_section(stale);
        } catch (const CipherError&) {
        }
    }
    // Each Crypt call draws a fresh offset, so the same name enciphers differently each time. That
    // is why readers must decipher stored names rather than encipher the name they want.
    const std::string section = Crypt("C", kPlainSection);
    ini.write(section, Crypt("C", kUserKey), Crypt("C", user));
    ini.write(section, Crypt("C", kPasswordKey), Crypt("C", password));
    ini.write(section, Crypt("C", kServerKey), Crypt("C", server));
    ini.erase_section(kPlainSection);
    ini.flush();
}

void P_Cryptografia_Porta(IniFile& ini) {
    ini.write(kPortSection, kPortKey, kDefaultPort);
    ini.erase_section(kObsoletePortSection);
    ini.flush();
}

bool F_CarregaDravo(const IniFile& vFileIni, std::string_view vChave, std::string& vValor_Ori,
                    std::string& vDescr, std::string& vDescr1) {
    vValor_Ori.clear();
    vDescr.clear();
    vDescr1.clear();
    for (const auto& section : vFileIni.sections()) {
        for (const auto& key : vFileIni.keys(section)) {
            // These are set before the checks, so when nothing matches they hold the last section
            // and key visited.
            vDescr = section;
            vDescr1 = key;
            if (section == kPlainSection)
                continue;
            std::string plain_key;
            try {
                // The result is unused; the call only checks that the section name deciphers.
                decipher(section);
                plain_key = decipher(key);
            } catch (const CipherError&) {
                continue;
            }
            if (plain_key == vChave) {
                vValor_Ori = vFileIni.read(section, key);
                return true;
            }
        }
    }
    return false;
}

bool rewrite_connection_value(IniFile& ini, std::string_view key, std::string_view value) {
    std::string stored;
    std::string section;
    std::string stored_key;
    if (!F_CarregaDravo(ini, key, stored, section, stored_key))
        return false;
    ini.write(section, stored_key, Crypt("C", value));
    return true;
}

}  // namespace dero::config
