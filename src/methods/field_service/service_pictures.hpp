#pragma once

// The service pictures folder (CAMINHO_IMAGEM_SERVICO): where signatures and
// job photos lie, as the suite stores the folder and on this host.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "server/session/server_module.hpp"

namespace dero::methods::field_service {

// The folder as stored, ending with exactly one "\"; "" when the parameter
// is empty or missing (no folder: an empty value would name the root).
std::string service_folder(server::session::ServerModule& module);

// Where `stored_name` (relative to `folder`, either separator) lies on this
// host; nullopt when there is no folder, the path map does not place it, or
// the name would lead out of the folder.
std::optional<std::filesystem::path> host_file(const server::session::ServerModule& module,
                                               std::string_view folder,
                                               std::string_view stored_name);

// The host folder of a stored one; nullopt when the map does not place it.
std::optional<std::filesystem::path> host_folder(const server::session::ServerModule& module,
                                                 std::string_view folder);

// True when the bytes are a whole JPEG file: its header reads and it ends
// with the end-of-image marker.
bool readable_jpeg(std::span<const std::uint8_t> bytes);

}  // namespace dero::methods::field_service
