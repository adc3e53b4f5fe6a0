#pragma once

// The folder of recompressed picture copies. The catalogue and restaurant
// picture lists write the copies they hand out into Imagem_Mobile under the
// working folder, one subfolder per operator, and empty that subfolder before
// each call.

#include <filesystem>
#include <optional>
#include <string_view>

namespace dero::methods::shared {

// Imagem_Mobile under the working folder (the picture lists of the catalogue
// and of the restaurant share it).
std::filesystem::path picture_copy_root(const std::filesystem::path& working_folder);

// The folder `path` names (a relative path is taken from the working folder),
// with links and ".." resolved, when it lies strictly inside the picture copy
// root; nullopt for any other folder, the root itself included.
std::optional<std::filesystem::path> picture_copy_folder(
    const std::filesystem::path& working_folder, std::string_view path);

}  // namespace dero::methods::shared
