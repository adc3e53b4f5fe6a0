#pragma once

// An INI file with the semantics of the Windows profile API that the
// configuration relies on:
//
// - "[name]" lines open sections, "key=value" lines hold values; names and
//   values are trimmed of blanks, and a value wrapped in one pair of matching
//   quotes is read without them.
// - Section and key names are compared case-insensitively (ASCII and the
//   Windows-1252 letters); names keep the spelling they were stored with.
// - Comment lines (starting with ';' or '#'), blank lines, lines outside any
//   section and the order of everything are kept when the file is rewritten.
// - When a section or key appears twice, the first one is the one read,
//   listed and written; erasing a section removes every section of that name.
// - The file is Windows-1252 on disk, as the suite's Windows tools write it,
//   unless it is UTF-8 (it starts with a byte-order mark, or it is valid
//   UTF-8 with characters beyond ASCII, as Linux editors save it: Windows-1252
//   text with accented letters practically never is). It is rewritten in the
//   encoding it was read in. The interface speaks UTF-8.
//
// Every change is written to disk at once, as the profile API does: the whole
// file goes to a temporary file beside it, which is then renamed over the old
// one, so a crash never leaves a half-written configuration. flush() only
// retries a change whose writing failed. A missing file reads as empty and is
// created by the first change.
//
// Failures to write throw IniError; a name or value that cannot be stored
// (a line break, a key with '=', a section with ']') throws std::invalid_argument.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dero::config {

class IniError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class IniFile {
  public:
    // Reads the file; a missing file is an empty one. Throws IniError when the
    // file exists but cannot be read.
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // Section names in file order, each name once.
    std::vector<std::string> sections() const;
    // Key names of a section in file order, each name once; empty for a
    // section that does not exist.
    std::vector<std::string> keys(std::string_view section) const;
    bool has_section(std::string_view section) const;
    bool has_key(std::string_view section, std::string_view key) const;
    // The value, or `default_value` when the section or key is absent.
    std::string read(std::string_view section, std::string_view key,
                     std::string_view default_value = {}) const;

    // Sets a value, adding the key at the end of its section and the section
    // at the end of the file when they are absent.
    void write(std::string_view section, std::string_view key, std::string_view value);
    // Removes a section with all its lines; nothing happens when it is absent.
    void erase_section(std::string_view section);
    // Makes sure every change is on disk.
    void flush();

    // The file's text as it is written to disk (UTF-8, CR LF line ends).
    std::string text() const;

  private:
    struct Line {
        enum class Kind { other, section, key } kind = Kind::other;
        std::string raw;    // the line as read, for lines kept verbatim
        std::string name;   // section or key name
        std::string value;  // key value as stored
    };

    std::optional<std::size_t> find_section(std::string_view section) const;
    // Index one past the last line of the section that starts at `header`.
    std::size_t section_end(std::size_t header) const;
    std::optional<std::size_t> find_key(std::size_t header, std::string_view key) const;
    void save();

    std::filesystem::path path_;
    std::vector<Line> lines_;
    bool dirty_ = false;
    bool utf8_ = false;  // the file on disk is UTF-8, not Windows-1252
    bool bom_ = false;   // and starts with a byte-order mark
};

// True when two names are equal under the profile API's case-insensitive rule.
bool same_name(std::string_view a, std::string_view b);

}  // namespace dero::config
