#pragma once

// The picture folders of the delivery uploads, "<CAMINHO_IMAGEM>\Logistica\"
// followed by the folder's name, reaching the disk through the path map, each made only when
// its first picture is written. Every file goes through the call's ledger,
// so a failed upload takes it back; the files written are kept in order for
// the upload's "Deletando arquivo" lines.

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "methods/shared/file_ledger.hpp"
#include "methods/shared/picture_writer.hpp"
#include "server/session/server_module.hpp"

namespace dero::methods::deliveries {

class LogisticsPictures {
  public:
    // Reads CAMINHO_IMAGEM (within the upload's transaction).
    LogisticsPictures(server::session::ServerModule& module, shared::FileLedger& ledger);

    // Writes a picture as `name` in the folder; returns its full path.
    // Without CAMINHO_IMAGEM there is no folder: an error naming it.
    std::string write(std::string_view folder, std::string_view name,
                      std::span<const std::uint8_t> bytes);

    // The full paths written into `folder`, in order.
    std::vector<std::string> written(std::string_view folder) const;

    // Logs "Deletando arquivo : <path>" for each file written into the
    // folders, folder after folder, as a failed upload takes them back.
    void log_deletions(const std::vector<std::string_view>& folders) const;

  private:
    server::session::ServerModule& module_;
    shared::FileLedger& ledger_;
    std::string base_;  // CAMINHO_IMAGEM without its trailing separator
    std::map<std::string, shared::PictureWriter, std::less<>> writers_;
    std::vector<std::pair<std::string, std::string>> written_;  // folder, full path
};

// Refuses a client value that is to become part of a file name when it
// holds a path separator or "..": a BadArgument error naming it.
void check_name_part(std::string_view what, std::string_view value);

// The bytes of a Base64 picture; a BadArgument error naming `what` when
// the text is not Base64.
std::vector<std::uint8_t> picture_bytes(std::string_view what, std::string_view base64);

// Runs an upload's body; when it fails, logs "Deletando arquivo : <path>"
// for every file written and lets the error go on.
template <class Body>
auto logging_deletions(const LogisticsPictures& pictures,
                       const std::vector<std::string_view>& folders, Body&& body) {
    try {
        return body();
    } catch (...) {
        pictures.log_deletions(folders);
        throw;
    }
}

}  // namespace dero::methods::deliveries
