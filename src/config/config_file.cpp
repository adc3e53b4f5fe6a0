/*
 * Locates the working folder and the configuration file. The executable's folder comes from the
 * /proc/self/exe link, with the current directory as fallback. CaminhoArquivoIni tries the working
 * folder, then the system folder, and returns an empty path when neither holds a regular file.
 */
#include "config/config_file.hpp"

#include <cstdlib>
#include <string>

namespace dero::config {

namespace {

bool holds_file(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload makes an unreadable path count as absent instead of throwing.
    return std::filesystem::is_regular_file(file, ec);
}

}  // namespace

std::filesystem::path RetornaCaminhoEXE() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path() / "";
    return exe.parent_path() / "";
}

std::filesystem::path system_folder() {
    const char* value = std::getenv(std::string(kSystemFolderVariable).c_str());
    if (value != nullptr && *value != '\0')
        return value;
    return std::filesystem::path(kDefaultSystemFolder);
}

std::filesystem::path CaminhoArquivoIni(const std::filesystem::path& working_folder,
                                        const log::Writer& log) {
    std::filesystem::path result;
    if (const auto local = working_folder / kConfigFileName; holds_file(local)) {
        result = local;
    } else if (const auto system = system_folder() / kConfigFileName; holds_file(system)) {
        result = system;
    }
    log("Caminho Dravolk: " + result.string());
    return result;
}

}  // namespace dero::config
