#include "methods/shared/picture_copies.hpp"

namespace dero::methods::shared {

namespace fs = std::filesystem;

fs::path picture_copy_root(const fs::path& working_folder) {
    return working_folder / "Imagem_Mobile";
}

std::optional<fs::path> picture_copy_folder(const fs::path& working_folder, std::string_view path) {
    std::error_code ec;
    const auto base = fs::weakly_canonical(fs::absolute(working_folder, ec), ec);
    // A NUL would end the name the system sees before the name checked here.
    if (ec || path.empty() || path.find('\0') != std::string_view::npos)
        return std::nullopt;
    const auto root = fs::weakly_canonical(picture_copy_root(base), ec);
    if (ec)
        return std::nullopt;
    fs::path folder(path);
    if (folder.is_relative())
        folder = base / folder;
    // Links in the existing part are followed; the rest is taken lexically.
    folder = fs::weakly_canonical(folder, ec);
    if (ec)
        return std::nullopt;
    const auto inside = folder.lexically_relative(root);
    if (inside.empty() || inside == "." || *inside.begin() == "..")
        return std::nullopt;
    return folder;
}

}  // namespace dero::methods::shared
