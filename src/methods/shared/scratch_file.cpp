/*
 * Creates uniquely named scratch files, writes a byte span into one in full and closes it, and
 * replaces a file by renaming the scratch file over it. ScratchFile owns the descriptor, which is
 * released only once. Removing the file from disk is left to the caller.
 */
#include "methods/shared/scratch_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace dero::methods::shared {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

}  // namespace

ScratchFile::ScratchFile(const fs::path& folder, std::string_view prefix) {
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
    // mkstemp fills in the six X characters in place, so afterwards the pattern holds the real
    // path.
    fd = ::mkstemp(pattern.data());
    if (fd < 0)
        fail("cannot create a temporary file", folder, errno);
    path = pattern;
}

void ScratchFile::close() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void write_all(ScratchFile& file, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    // write() may accept fewer bytes than asked. The loop resumes where it stopped and retries a
    // call interrupted by a signal.
    while (left > 0) {
        const ssize_t n = ::write(file.fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write the file", file.path, errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // A failing close is reported too. fd is cleared first so that the destructor does not close
    // the descriptor again.
    if (::close(file.fd) != 0) {
        file.fd = -1;
        fail("cannot write the file", file.path, errno);
    }
    file.fd = -1;
}

void replace_file(const fs::path& file, std::span<const std::uint8_t> bytes,
                  std::string_view prefix) {
    ScratchFile scratch(file.parent_path(), prefix);
    try {
        write_all(scratch, bytes);
        fs::rename(scratch.path, file);
    } catch (...) {
        std::error_code ignored;
        fs::remove(scratch.path, ignored);
        throw;
    }
}

}  // namespace dero::methods::shared
