#pragma once

// Reading the connection settings at start-up.
//
// load_connection_settings() runs the configuration steps of the start-up in
// their order, with their log lines (through the start-up writer, separator
// " - "):
//
//   "Caminho Dravolk: <file>"      the configuration file is located
//   "ControlaCreate"
//                                  a plain CONEXAO section is enciphered
//   "Iniciando aplicação"
//                                  user, password and server are deciphered
//   "Porta sincronismo: <port>"
//   "Erro ao ler a porta"          only when the port is missing: "211" is
//                                  written to the file and used
//   "Capturando dados de conexão da aplicação"
//
// The serve command continues with the connection check; `config show` stops
// here. A key that is not in the file leaves its field empty.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "log/log_file.hpp"
#include "regional/regional.hpp"

namespace dero::config {

// A configuration that cannot be used; the message says why and where.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Neither the working folder nor the system folder holds a configuration file.
class ConfigFileNotFound : public ConfigError {
  public:
    using ConfigError::ConfigError;
};

struct ConnectionSettings {
    std::string vUsuario;        // deciphered database user
    std::string vSenha;          // deciphered database password
    std::string vDataBase;       // deciphered database server (the driver's connect string)
    std::string vPortaSync;      // sync port text as stored (not checked to be a number here)
    std::filesystem::path file;  // the configuration file that was read
    // The formats of the file's [REGIONAL] section (defaults when absent). The
    // caller makes them current (regional::set_current) before any session runs.
    regional::Settings regional;
};

// Throws ConfigFileNotFound when there is no configuration file (after the
// lines "Caminho Dravolk: " and "ControlaCreate"), and ConfigError when the
// file cannot be read or written, when a stored value is not cipher text (the
// message names the key) or when the [REGIONAL] section holds a value that
// cannot be used.
ConnectionSettings load_connection_settings(const std::filesystem::path& working_folder,
                                            const log::Writer& log);

}  // namespace dero::config
