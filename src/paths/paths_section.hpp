#pragma once

// The [CAMINHOS] section of the configuration file: the table of the path
// map, one stored prefix per key and its host folder as the value.
//
//     [CAMINHOS]
//     C:\Imagens=/srv/dero/imagens
//     \\arquivos\fotos=fotos
//
// (a relative host folder is taken from the working folder).

#include <string_view>

#include "config/ini_file.hpp"
#include "paths/path_map.hpp"

namespace dero::paths {

inline constexpr std::string_view kPathsSection = "CAMINHOS";

// Throws std::invalid_argument naming the section and key of an entry that
// cannot be used. A file without the section gives an empty table.
PathMap read_path_map(const config::IniFile& ini);

}  // namespace dero::paths
