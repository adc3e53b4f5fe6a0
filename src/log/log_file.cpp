/*
 * Appends time-stamped lines to a per-month file under the folder's LOG directory. append() builds
 * the line under a mutex from one clock reading and passes the converted bytes to write_line().
 * write_line() opens the file for appending, creates the missing directories once if the open
 * failed with ENOENT, and writes through write_all(). Fd closes each descriptor when its scope
 * ends, so no file stays open between lines.
 */
#include "log/log_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "regional/ansi.hpp"
#include "regional/regional.hpp"

namespace dero::log {

namespace {

// Owns a file descriptor.
class Fd {
  public:
    // Takes ownership of fd; a negative value means nothing is open, and then nothing is closed.
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

int open_for_append(const std::filesystem::path& path) {
    int fd;
    do {
        // With O_APPEND each write lands at the current end, even when another process appends
        // too; an open interrupted by a signal is retried.
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// One write() of the whole line; the loop only finishes a write that a signal
// or a full disk cut short.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write advances the view by n bytes and the rest is written again: 40 of 100
        // bytes written leaves 60 for the next call.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

LogFile::LogFile(std::filesystem::path folder, Clock clock)
    : folder_(std::move(folder)), clock_(std::move(clock)) {}

std::filesystem::path LogFile::path_for(const DateTime& when) const {
    return folder_ / "LOG" /
           ("Log_" + std::to_string(when.month) + "_" + std::to_string(when.year) + ".txt");
}

void LogFile::append(std::string_view separator, std::string_view text) noexcept {
    try {
        std::lock_guard lock(mutex_);
        // The clock is read once, so the time stamp and the chosen month file always agree.
        const DateTime now = clock_();
        std::string line = regional::format_date(now);
        line += ' ';
        line += regional::format_time(now);
        line += separator;
        line += text;
        line += "\r\n";
        write_line(path_for(now), regional::utf8_to_ansi(line));
    } catch (...) {
        // A log line must never break its caller: the line is lost.
    }
}

bool LogFile::write_line(const std::filesystem::path& path, std::string_view bytes) {
    Fd fd(open_for_append(path));
    if (fd.get() < 0) {
        // errno still holds the open's error here; only a missing file or folder is worth creating
        // directories for.
        if (errno != ENOENT)
            return false;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec)
            return false;
        Fd retry(open_for_append(path));
        if (retry.get() < 0)
            return false;
        return write_all(retry.get(), bytes);
    }
    return write_all(fd.get(), bytes);
}

}  // namespace dero::log
