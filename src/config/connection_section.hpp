#pragma once

// The connection section of the configuration file and the sync port.
//
// The database user, password and server are stored enciphered: section name,
// key names and values are each cipher text of their own (see cipher.hpp), so
// they are always found by deciphering what is stored. A plain section
// "CONEXAO" with "USUARIO", "PASS" and "SERVER", written by an administrator,
// is turned into that form at the next start.

#include <string>
#include <string_view>

#include "config/ini_file.hpp"

namespace dero::config {

inline constexpr std::string_view kPlainSection = "CONEXAO";
inline constexpr std::string_view kUserKey = "USUARIO";
inline constexpr std::string_view kPasswordKey = "PASS";
inline constexpr std::string_view kServerKey = "SERVER";
inline constexpr std::string_view kPortSection = "SINCRONISMO";
inline constexpr std::string_view kPortKey = "PORTA_SINCRONISMO";
inline constexpr std::string_view kDefaultPort = "211";
inline constexpr std::string_view kObsoletePortSection = "CONEXAO_SYNC";

// Converts a plain "CONEXAO" section holding "USUARIO" into one enciphered
// section (user, password and server, in that order, each name and value
// enciphered with its own offset), then erases the plain section. An
// enciphered section left from an earlier conversion is erased first, so that
// the new values are the ones found. A plain section without "USUARIO" is
// left alone.
void P_Cryptografia_Conexao(IniFile& ini);

// Writes the default sync port and erases the obsolete "CONEXAO_SYNC" section.
void P_Cryptografia_Porta(IniFile& ini);

// Finds the value of the enciphered section whose deciphered key name equals
// `vChave` exactly: the first such key in file order, in any section whose own
// name deciphers (a section or key name that does not decipher is skipped, and
// so is the plain "CONEXAO" section). On success `vValor_Ori` holds the value
// as stored (still enciphered) and `vDescr`/`vDescr1` the section and key names
// as stored; the result tells whether a key was found.
bool F_CarregaDravo(const IniFile& vFileIni, std::string_view vChave, std::string& vValor_Ori,
                    std::string& vDescr, std::string& vDescr1);

// After an interactive login: when the enciphered section holds `key` (found
// as F_CarregaDravo finds it), writes the encipherment of `value` into that
// section and key and returns true; returns false and writes nothing when the
// key is not there.
bool rewrite_connection_value(IniFile& ini, std::string_view key, std::string_view value);

}  // namespace dero::config
