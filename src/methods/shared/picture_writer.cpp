/*
 * Writes a picture into one folder so it appears whole or not at all. The name is checked and
 * resolved inside the canonical folder, and the bytes go to a hidden scratch file beside it. An
 * existing file first gets a second name as a backup, and then a rename puts the new content in
 * place. The ledger records a creation, or a replacement with its backup path, so the call's
 * commit or rollback can settle it.
 */
#include "methods/shared/picture_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "errors/error_kind.hpp"
#include "methods/shared/scratch_file.hpp"

namespace dero::methods::shared {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse_name() {
    throw Error(ErrorKind::BadArgument, "Nome de arquivo de imagem inválido");
}

[[noreturn]] void fail(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Scratch files are hidden, so that folder listings of pictures skip them.
constexpr std::string_view kScratchPrefix = ".~picture-";

// Keeps the old content of `file` under `backup` while `file` stays in
// place: a second name for the same content, or a copy where the file
// system has no hard links.
void keep_aside(const fs::path& file, const fs::path& backup) {
    // The empty scratch file only reserved a unique name. It is removed so that link() can create
    // that name, since link() fails when the new name already exists.
    fs::remove(backup);
    if (::link(file.c_str(), backup.c_str()) == 0)
        return;
    // link() failed here. A folder standing at the picture's name is refused rather than copied.
    if (fs::is_directory(fs::symlink_status(file)))
        fail("cannot replace a folder with a picture", file, EISDIR);
    fs::copy_file(file, backup, fs::copy_options::overwrite_existing);
}

}  // namespace

void check_picture_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        refuse_name();
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
            refuse_name();
    }
}

PictureWriter::PictureWriter(fs::path folder, FileLedger& ledger)
    : folder_(std::move(folder)), ledger_(ledger) {}

fs::path PictureWriter::target(std::string_view name) const {
    check_picture_name(name);
    fs::create_directories(folder_);
    // Canonical paths let a folder reached through links match the resolved parent below. For
    // example, a name that is an existing link to /tmp/x resolves to parent /tmp, which differs,
    // so it is refused.
    const fs::path folder = fs::canonical(folder_);
    const fs::path file = folder / fs::path(std::string(name));
    // A name already in the folder may be a link to somewhere else.
    if (fs::weakly_canonical(file).parent_path() != folder)
        refuse_name();
    return file;
}

void PictureWriter::write(std::string_view name, std::string_view bytes) {
    write(name, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void PictureWriter::write(std::string_view name, std::span<const std::uint8_t> bytes) {
    check_picture_name(name);
    std::optional<ScratchFile> temporary;
    fs::path backup;
    try {
        const fs::path file = target(name);
        temporary.emplace(file.parent_path(), kScratchPrefix);
        write_all(*temporary, bytes);
        // Only an existing name needs a backup. The scratch file reserves a unique backup name and
        // is closed because keep_aside replaces it.
        if (fs::exists(fs::symlink_status(file))) {
            ScratchFile aside(file.parent_path(), kScratchPrefix);
            aside.close();
            backup = aside.path;
            keep_aside(file, backup);
        }
        // rename() swaps in the new content in one step, while the backup still holds the old
        // content for a rollback.
        fs::rename(temporary->path, file);
        if (backup.empty())
            ledger_.created(file);
        else
            ledger_.replaced(file, backup);
    } catch (const fs::filesystem_error& e) {
        // Cleanup errors are ignored so that the original failure is the one reported. keep_aside
        // never moves the file at the name, so removing the backup leaves that file as it was.
        std::error_code ignored;
        if (temporary)
            fs::remove(temporary->path, ignored);
        if (!backup.empty())
            fs::remove(backup, ignored);
        throw Error(ErrorKind::Internal, "Não foi possível gravar a imagem " + std::string(name) +
                                             ": " + e.code().message());
    }
}

}  // namespace dero::methods::shared
