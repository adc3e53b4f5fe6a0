/*
 * Finds the service pictures folder from PARAMETRO and maps stored folder and file names to host
 * paths through the module's path map. host_file builds on host_folder and keeps each result
 * inside the mapped folder. readable_jpeg checks picture bytes with TurboJPEG, independently of
 * the other two.
 */
#include "methods/field_service/service_pictures.hpp"

#include <turbojpeg.h>

namespace dero::methods::field_service {

namespace fs = std::filesystem;

std::string service_folder(server::session::ServerModule& module) {
    const auto rows = module.connection().query(
        "SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM_SERVICO'");
    std::string folder = rows.empty() ? std::string() : rows.text(0, "VALOR");
    // Drops one trailing backslash before adding one, so "X" and "X\" both give "X\".
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    if (folder.empty())
        return folder;
    folder += '\\';
    return folder;
}

std::optional<fs::path> host_folder(const server::session::ServerModule& module,
                                    std::string_view folder) {
    if (folder.empty())
        return std::nullopt;
    try {
        return module.context().paths.to_host(folder, module.working_folder()).lexically_normal();
    } catch (const paths::UnmappedPath&) {
        return std::nullopt;
    }
}

std::optional<fs::path> host_file(const server::session::ServerModule& module,
                                  std::string_view folder, std::string_view stored_name) {
    const auto base = host_folder(module, folder);
    if (!base || stored_name.empty())
        return std::nullopt;
    std::string stored(folder);
    stored += stored_name;
    const auto file = host_folder(module, stored);
    if (!file)
        return std::nullopt;
    const auto relative = file->lexically_relative(*base);
    // This is the path from the folder to the file. If it is empty, is ".", or starts with "..",
    // the name does not lead below the folder.
    if (relative.empty() || *relative.begin() == ".." || relative == ".")
        return std::nullopt;
    return file;
}

bool readable_jpeg(std::span<const std::uint8_t> bytes) {
    // The start and end markers are checked before any decoding. The header must then read and
    // give positive dimensions.
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 ||
        bytes[bytes.size() - 2] != 0xFF || bytes[bytes.size() - 1] != 0xD9)
        return false;
    tjhandle handle = tjInitDecompress();
    if (!handle)
        return false;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    const int rc =
        tjDecompressHeader3(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &width,
                            &height, &subsampling, &colorspace);
    // The handle is freed before the result is returned, whether or not the header was read.
    tjDestroy(handle);
    return rc == 0 && width > 0 && height > 0;
}

}  // namespace dero::methods::field_service
