#pragma once

// Files written whole or not at all: the bytes go to a new temporary file in
// the target's folder, which is then renamed over the target, so a reader
// sees the old file or the new one, never half of one.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace dero::methods::shared {

// A new, empty file of a name no one else uses, in `folder`, named
// `prefix` + six random characters; the caller owns it (and removes it).
// Throws std::filesystem::filesystem_error.
struct ScratchFile {
    std::filesystem::path path;
    int fd = -1;

    ScratchFile(const std::filesystem::path& folder, std::string_view prefix);
    ~ScratchFile() { close(); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    void close();
};

// Writes all of `bytes` and closes the file; throws filesystem_error.
void write_all(ScratchFile& file, std::span<const std::uint8_t> bytes);

// Replaces `file` (or creates it) with `bytes` through a scratch file in its
// folder named `prefix`XXXXXX. Throws filesystem_error; the scratch file is
// gone either way.
void replace_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                  std::string_view prefix);

}  // namespace dero::methods::shared
