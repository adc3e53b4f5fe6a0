#pragma once

// The folder of recompressed picture copies. The catalogue and restaurant
// picture lists write the copies they hand out into Imagem_Mobile under the
// working folder, one subfolder per operator, and empty that subfolder before
// each call.
//
// A picture list call that yields rows (the count call too) opens the
// operator's folder, then turns the stored path of each row's picture into
// its field:
//
//   std::optional<PictureCopies> copies;
//   ... once the statement has rows:  copies.emplace(module, vCd_Operador);
//   ... per row:  item.FImagem = copies->field(row.text("IMAGEM"));
//
// field() recompresses the picture (proportion 30), writes the copy to
// Imagem_Mobile/<operator>/<file name> and answers the copy's bytes in
// Base64; a file that is missing gives "" silently; a picture that fails
// gives "" and the log line "Erro na imagem: <path> - <message>".

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/session/server_module.hpp"

namespace dero::methods::shared {

// Imagem_Mobile under the working folder (the picture lists of the catalogue
// and of the restaurant share it).
std::filesystem::path picture_copy_root(const std::filesystem::path& working_folder);

// The folder `path` names (a relative path is taken from the working folder),
// with links and ".." resolved, when it lies strictly inside the picture copy
// root; nullopt for any other folder, the root itself included.
std::optional<std::filesystem::path> picture_copy_folder(
    const std::filesystem::path& working_folder, std::string_view path);

// Throws a BadArgument dero::Error unless `operator_code` can name a folder
// of copies: 1 to 64 letters, digits, '-' or '_'.
void check_copy_folder_name(std::string_view operator_code);

// The file name of a stored path: the text after its last '/' or '\'.
std::string_view stored_file_name(std::string_view stored_path);

// The recompressed bytes of a picture file, shared by the calls that send
// it while its path, size and modification time stay the same (a bounded
// cache). Throws media::PictureError.
std::shared_ptr<const std::vector<std::uint8_t>> recompressed_picture(
    const std::filesystem::path& file, int proportion, std::uint64_t max_pixels);

// One call's use of an operator's folder of copies. The folder is the
// call's until it ends: another call for the same operator waits, so each
// gets whole copies of its own.
class PictureCopies {
  public:
    // The quality the handhelds get their JPEG pictures in.
    static constexpr int kProportion = 30;

    // Checks the operator code (check_copy_folder_name) before any file
    // operation, then makes Imagem_Mobile and the operator's folder (an
    // entry of that name that is not a folder is replaced by one) and
    // deletes the files in it; its sub-folders stay.
    PictureCopies(server::session::ServerModule& module, std::string_view operator_code);
    ~PictureCopies();
    PictureCopies(const PictureCopies&) = delete;
    PictureCopies& operator=(const PictureCopies&) = delete;

    // The picture field of a row whose picture is stored at `stored_path`
    // (see above).
    std::string field(std::string_view stored_path);

    // The same, throwing what field() logs: a dero::Error for a file name
    // that cannot be a copy's, media::PictureError for a picture that cannot
    // be read or recompressed, std::filesystem::filesystem_error for a copy
    // that cannot be written. "" for a missing file.
    std::string copy(std::string_view stored_path);

    const std::filesystem::path& folder() const { return folder_; }

  private:
    server::session::ServerModule& module_;
    std::filesystem::path folder_;
    std::shared_ptr<std::mutex> mutex_;
    std::unique_lock<std::mutex> lock_;
};

}  // namespace dero::methods::shared
