#pragma once

// Where the configuration file lives.
//
// The working folder plays the role of the executable's folder: it holds the
// configuration file, LOG, Imagem_Mobile, Relatorio and Erro_imagem. By default
// it is the executable's folder (RetornaCaminhoEXE); the command line's --dir
// names another one. When the working folder has no configuration file, the
// system folder is tried: /etc/dero-mobile, or the folder named by the
// environment variable DERO_MOBILE_SYSTEM_DIR.

#include <filesystem>
#include <string_view>

#include "log/log_file.hpp"

namespace dero::config {

// The configuration file's name (an ordinary INI file despite its extension).
inline constexpr std::string_view kConfigFileName = "Zozuzuz32.dll";
inline constexpr std::string_view kSystemFolderVariable = "DERO_MOBILE_SYSTEM_DIR";
inline constexpr std::string_view kDefaultSystemFolder = "/etc/dero-mobile";

// The folder of the running executable, ending with a path separator.
std::filesystem::path RetornaCaminhoEXE();

// The fallback folder of the configuration file.
std::filesystem::path system_folder();

// The full path of the configuration file: the working folder's when it holds
// one, else the system folder's, else an empty path. Logs "Caminho Dravolk: "
// followed by the result.
std::filesystem::path CaminhoArquivoIni(const std::filesystem::path& working_folder,
                                        const log::Writer& log);

}  // namespace dero::config
