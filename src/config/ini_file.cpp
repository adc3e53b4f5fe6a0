/*
 * Implements IniFile as an in-memory list of Line records, one per line of the file, each keeping
 * its raw text and, for headers and key lines, the parsed name and value. The constructor detects
 * the encoding, converts the text to UTF-8 and splits it. Lookups scan the list in order with
 * same_name, so the first matching section or key wins. write and erase_section edit the list, set
 * dirty_ and call save, which rebuilds the file from every raw line and replaces it through a
 * temporary file and a rename.
 */
#include "config/ini_file.hpp"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "regional/ansi.hpp"

namespace dero::config {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Case folding of a Windows-1252 byte.
unsigned char fold(unsigned char b) {
    // ASCII capitals move up by 32, and 0xC0 to 0xDE (except 0xD7, which stays unchanged) map onto
    // 0xE0 to 0xFE the same way; for example 'A' (0x41) folds to 'a' (0x61).
    if (b >= 'A' && b <= 'Z')
        return static_cast<unsigned char>(b + 32);
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return static_cast<unsigned char>(b + 32);
    switch (b) {
        case 0x8A:  // Š
        case 0x8C:  // Œ
        case 0x8E:  // Ž
            // These three capitals sit 16 below their lowercase forms, so 0x8A folds to 0x9A.
            return static_cast<unsigned char>(b + 16);
        case 0x9F:  // Ÿ
            return 0xFF;
        default:
            return b;
    }
}

std::string errno_text(int err) {
    return std::strerror(err);
}

// A name that would read back differently (or as another kind of line) is refused.
void check_name(std::string_view name, std::string_view what, std::string_view forbidden) {
    // Rejects empty names, line breaks, the caller's forbidden characters, leading or trailing
    // blanks that parsing would trim away, and a first character that parsing would read as a
    // comment or a section header.
    if (name.empty() || name.find_first_of("\r\n") != std::string_view::npos ||
        name.find_first_of(forbidden) != std::string_view::npos ||
        trim(name).size() != name.size() || name.front() == ';' || name.front() == '#' ||
        name.front() == '[') {
        throw std::invalid_argument("cannot store the " + std::string(what) + " name \"" +
                                    std::string(name) + "\" in an INI file");
    }
}

// Owns a descriptor and closes it on destruction, so every throw in save closes the temporary
// file; release() hands the descriptor over and leaves -1 so it is not closed twice.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
    // Equal-length pure-ASCII names are compared here; once either side has a byte of 0x80 or
    // above, or the lengths differ, both are converted to Windows-1252 so each letter is one byte
    // before folding.
    if (a.size() == b.size()) {  // the common case: ASCII names
        bool ascii = true;
        bool equal = true;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto x = static_cast<unsigned char>(a[i]);
            const auto y = static_cast<unsigned char>(b[i]);
            if (x >= 0x80 || y >= 0x80) {
                ascii = false;
                break;
            }
            if (fold(x) != fold(y))
                equal = false;
        }
        if (ascii)
            return equal;
    }
    const std::string x = regional::utf8_to_ansi(a);
    const std::string y = regional::utf8_to_ansi(b);
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (fold(static_cast<unsigned char>(x[i])) != fold(static_cast<unsigned char>(y[i])))
            return false;
    }
    return true;
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // Only a file known not to exist reads as empty; a file that exists but cannot be opened,
        // or whose existence cannot be checked, throws.
        if (!std::filesystem::exists(path_, ec) && !ec)
            return;  // a missing file is empty
        throw IniError("cannot read the INI file " + path_.string());
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        throw IniError("cannot read the INI file " + path_.string());
    std::string text = bytes.str();
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.starts_with(kBom)) {
        utf8_ = bom_ = true;
        text.erase(0, kBom.size());
    } else {
        // Without a byte-order mark the text counts as UTF-8 only if it has a byte of 0x80 or
        // above and is valid UTF-8; an all-ASCII file, like a new one, is treated as Windows-1252.
        utf8_ = std::any_of(text.begin(), text.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
                regional::is_utf8(text);
    }
    if (!utf8_)
        text = regional::ansi_to_utf8(text);

    std::size_t start = 0;
    // Splits on LF and drops one trailing CR, so LF and CR LF files parse alike; a final line end
    // adds no empty line, e.g. "a\r\nb\r\n" gives two lines.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(start, end - start);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        start = end + 1;

        Line line;
        const std::string_view t = trim(raw);
        // A trimmed line starting with '[' is a header even without ']'; the name is then
        // everything after '[', and any text after ']' is ignored.
        if (!t.empty() && t.front() == '[') {
            const std::size_t close = t.find(']');
            line.kind = Line::Kind::section;
            line.name = std::string(trim(
                t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
        } else if (!t.empty() && t.front() != ';' && t.front() != '#' &&
                   t.find('=') != std::string_view::npos) {
            const std::size_t eq = t.find('=');
            line.kind = Line::Kind::key;
            line.name = std::string(trim(t.substr(0, eq)));
            line.value = std::string(trim(t.substr(eq + 1)));
        }
        line.raw = std::move(raw);
        lines_.push_back(std::move(line));
    }
}

std::optional<std::size_t> IniFile::find_section(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Kind::section && same_name(lines_[i].name, section))
            return i;
    }
    return std::nullopt;
}

// Stops at the next header of any name, so a repeated section is a separate block that find_key
// never reaches.
std::size_t IniFile::section_end(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Kind::section)
        ++i;
    return i;
}

std::optional<std::size_t> IniFile::find_key(std::size_t header, std::string_view key) const {
    const std::size_t end = section_end(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Line::Kind::key && same_name(lines_[i].name, key))
            return i;
    }
    return std::nullopt;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> names;
    for (const auto& line : lines_) {
        if (line.kind != Line::Kind::section)
            continue;
        // A name repeated under same_name is listed once, with the spelling of its first
        // occurrence.
        bool seen = false;
        for (const auto& name : names)
            seen = seen || same_name(name, line.name);
        if (!seen)
            names.push_back(line.name);
    }
    return names;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> names;
    const auto header = find_section(section);
    if (!header)
        return names;
    const std::size_t end = section_end(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        if (lines_[i].kind != Line::Kind::key)
            continue;
        bool seen = false;
        for (const auto& name : names)
            seen = seen || same_name(name, lines_[i].name);
        if (!seen)
            names.push_back(lines_[i].name);
    }
    return names;
}

bool IniFile::has_section(std::string_view section) const {
    return find_section(section).has_value();
}

bool IniFile::has_key(std::string_view section, std::string_view key) const {
    const auto header = find_section(section);
    return header && find_key(*header, key);
}

std::string IniFile::read(std::string_view section, std::string_view key,
                          std::string_view default_value) const {
    const auto header = find_section(section);
    if (!header)
        return std::string(default_value);
    const auto at = find_key(*header, key);
    if (!at)
        return std::string(default_value);
    std::string_view value = lines_[*at].value;
    // Only a matching pair at both ends is removed: "x" reads as x and "" as empty, while "x'
    // keeps both quote characters.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) {
    // The names and the value are checked before any line changes, so a refused write leaves
    // lines_ and the file untouched.
    check_name(section, "section", "]");
    check_name(key, "key", "=");
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        throw std::invalid_argument("cannot store a line break in the value of " +
                                    std::string(key));
    }
    auto header = find_section(section);
    if (!header) {
        Line line;
        line.kind = Line::Kind::section;
        line.name = std::string(section);
        line.raw = "[" + line.name + "]";
        lines_.push_back(std::move(line));
        // A new section goes after the last line of the file, whatever that line is.
        header = lines_.size() - 1;
    }
    // An existing key's raw line is rebuilt as name=value with the stored spelling of the name, so
    // its original spacing and quotes are not kept.
    if (const auto at = find_key(*header, key)) {
        Line& line = lines_[*at];
        line.value = std::string(value);
        line.raw = line.name + "=" + line.value;
    } else {
        // After the section's last key or header, before trailing blank and comment lines.
        std::size_t insert_at = *header + 1;
        const std::size_t end = section_end(*header);
        // Example: header at 5, a key at 6, a blank line at 7, a comment at 8 and the next header
        // at 9 give insert_at 7.
        for (std::size_t i = *header + 1; i < end; ++i) {
            if (!trim(lines_[i].raw).empty() && lines_[i].kind == Line::Kind::key) {
                insert_at = i + 1;
            }
        }
        Line line;
        line.kind = Line::Kind::key;
        line.name = std::string(key);
        line.value = std::string(value);
        line.raw = line.name + "=" + line.value;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(line));
    }
    // dirty_ is set before save so that, when save throws, flush() writes the change again.
    dirty_ = true;
    save();
}

void IniFile::erase_section(std::string_view section) {
    bool erased = false;
    // Each pass removes the first remaining section of that name, from its header up to the next
    // header, until none is left.
    while (const auto header = find_section(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(section_end(*header)));
        erased = true;
    }
    if (erased) {
        dirty_ = true;
        save();
    }
}

void IniFile::flush() {
    if (dirty_)
        save();
}

std::string IniFile::text() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line.raw;
        // Every line, the last included, ends with CR LF, so a file read with LF ends is rewritten
        // with CR LF.
        out += "\r\n";
    }
    return out;
}

void IniFile::save() {
    // A UTF-8 file gets its byte-order mark back only if it had one; any other file is converted
    // back to Windows-1252.
    const std::string bytes =
        utf8_ ? (bom_ ? "\xEF\xBB\xBF" : "") + text() : regional::utf8_to_ansi(text());
    const std::filesystem::path folder =
        path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
    // The temporary file sits in the same folder, so the rename stays on one filesystem and
    // replaces the old file in one step; mkstemp replaces XXXXXX with a unique suffix.
    std::string temp = (folder / ("." + path_.filename().string() + ".XXXXXX")).string();
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        throw IniError("cannot write the INI file " + path_.string() + ": " + errno_text(errno));
    }
    // Removes the temporary file and throws; the Fd destructor then closes the descriptor if it is
    // still held.
    const auto fail = [&](int err) {
        ::unlink(temp.c_str());
        throw IniError("cannot write the INI file " + path_.string() + ": " + errno_text(err));
    };
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat st {};
    // mkstemp creates the file with owner-only access, so the mode is set explicitly: the old
    // file's permission bits, or 0644 for a new file.
    const mode_t mode = ::stat(path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (::fchmod(fd.get(), mode) != 0)
        fail(errno);
    std::string_view rest = bytes;
    // write may store fewer bytes than asked or be interrupted; the loop retries on EINTR and
    // continues from where it stopped.
    while (!rest.empty()) {
        const ssize_t n = ::write(fd.get(), rest.data(), rest.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // The data reaches the disk before the rename, so the name never points at a file whose
    // contents are not yet written.
    if (::fsync(fd.get()) != 0)
        fail(errno);
    // The descriptor is released first so the destructor does not close it again; a failing close
    // is reported like any other write error.
    if (::close(fd.release()) != 0)
        fail(errno);
    if (::rename(temp.c_str(), path_.c_str()) != 0)
        fail(errno);
    // Cleared only after the rename succeeds, so any failure above leaves the change pending for
    // flush().
    dirty_ = false;
}

}  // namespace dero::config
