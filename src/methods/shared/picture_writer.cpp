#include "methods/shared/picture_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "errors/error_kind.hpp"

namespace dero::methods::shared {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse_name() {
    throw Error(ErrorKind::BadArgument, "Nome de arquivo de imagem inválido");
}

[[noreturn]] void fail(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// A new, empty file of a name no one else uses, next to the pictures; the
// caller owns it. Hidden, so that folder listings of pictures skip it.
struct ScratchFile {
    fs::path path;
    int fd = -1;

    explicit ScratchFile(const fs::path& folder) {
        std::string pattern = (folder / ".~picture-XXXXXX").string();
        fd = ::mkstemp(pattern.data());
        if (fd < 0)
            fail("cannot create a temporary file", folder, errno);
        path = pattern;
    }
    ~ScratchFile() { close(); }
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

void write_all(ScratchFile& file, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(file.fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write the picture", file.path, errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::close(file.fd) != 0) {
        file.fd = -1;
        fail("cannot write the picture", file.path, errno);
    }
    file.fd = -1;
}

// Keeps the old content of `file` under `backup` while `file` stays in
// place: a second name for the same content, or a copy where the file
// system has no hard links.
void keep_aside(const fs::path& file, const fs::path& backup) {
    fs::remove(backup);
    if (::link(file.c_str(), backup.c_str()) == 0)
        return;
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
        temporary.emplace(file.parent_path());
        write_all(*temporary, bytes);
        if (fs::exists(fs::symlink_status(file))) {
            ScratchFile aside(file.parent_path());
            aside.close();
            backup = aside.path;
            keep_aside(file, backup);
        }
        fs::rename(temporary->path, file);
        if (backup.empty())
            ledger_.created(file);
        else
            ledger_.replaced(file, backup);
    } catch (const fs::filesystem_error& e) {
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
