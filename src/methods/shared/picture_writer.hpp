#pragma once

// Writes the pictures an upload receives into one folder, as part of the
// call: each file is written to a temporary file in the same folder and
// renamed over its name, so a reader never sees half a picture, and every
// file created or replaced is recorded in the call's ledger, so a rollback
// takes them back.
//
//     PictureWriter pictures(folder, ledger);
//     pictures.write(foto.FNome_Arquivo, bytes);
//
// A name is one file name inside the folder: check_picture_name() refuses
// (as a BadArgument dero::Error) an empty name, "." and "..", a name holding
// '/', '\\', NUL or another control character, and one that would resolve
// outside the folder. Uploads check their names before their transaction
// opens; write() checks again.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "methods/shared/file_ledger.hpp"

namespace dero::methods::shared {

// Throws a BadArgument dero::Error when `name` is not a plain file name.
void check_picture_name(std::string_view name);

class PictureWriter {
  public:
    // The folder is created when missing.
    PictureWriter(std::filesystem::path folder, FileLedger& ledger);

    // Writes `bytes` as `name` in the folder, replacing a file of that name.
    // A refused name is a BadArgument dero::Error, a file that cannot be
    // written an Internal one; either way the folder is left as it was
    // before this write.
    void write(std::string_view name, std::span<const std::uint8_t> bytes);
    void write(std::string_view name, std::string_view bytes);

    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path target(std::string_view name) const;

    std::filesystem::path folder_;
    FileLedger& ledger_;
};

}  // namespace dero::methods::shared
