#pragma once

// The monthly log file.
//
// One LogFile stands for the log of one working folder: the lines go to
// <folder>/LOG/Log_<month>_<year>.txt (month without a leading zero, for
// example LOG/Log_3_2025.txt), named from the clock's date when the line is
// written, so the first line of a month starts a new file and earlier files
// stay untouched. The LOG folder is created, with missing parents, when it is
// absent.
//
// A line is: time stamp (regional short date + " " + long time) + separator +
// text + CR LF, converted from UTF-8 to Windows-1252 ('?' for characters
// without a code). Each line is appended with one unbuffered write() on a file
// opened with O_APPEND and closed again, so nothing already logged is lost on
// a crash and other processes may append to the same file. Lines of all
// threads are serialised by a lock, so no line is lost or cut when writers
// meet.
//
// Writing never throws: a line that cannot be written (folder not creatable,
// disk full, ...) is dropped and the caller continues.
//
// Share one LogFile between all writers of the process (it is thread-safe);
// give each kind of writer its own Writer with its separator:
//
//     dero::log::LogFile file(working_folder);
//     dero::log::Writer startup(file, dero::log::kStartupSeparator);
//     dero::log::Writer module(file, dero::log::kModuleSeparator);
//     startup.write("Iniciando aplicação");   // 10/12/2026 02:34:09 - Iniciando aplicação
//     module("Cliente - Processo Finalizado."); // 10/12/2026 02:34:09 - Erro: Cliente - ...

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "regional/date_time.hpp"

namespace dero::log {

// Separator of the data module's writer (start-up and configuration lines).
inline constexpr std::string_view kStartupSeparator = " - ";
// Separator of the server module's writer, used by every remote method: the
// word "Erro" is written on every line of that writer, whatever the text says.
inline constexpr std::string_view kModuleSeparator = " - Erro: ";

// Supplies the local date and time; tests inject their own.
using Clock = std::function<DateTime()>;

class LogFile {
  public:
    // `folder` plays the executable's folder: the files go to folder/LOG.
    explicit LogFile(std::filesystem::path folder, Clock clock = &DateTime::now);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Appends one line. Never throws; a line that cannot be written is dropped.
    void append(std::string_view separator, std::string_view text) noexcept;

    // The file that a line written at `when` goes to.
    std::filesystem::path path_for(const DateTime& when) const;
    const std::filesystem::path& folder() const { return folder_; }

  private:
    bool write_line(const std::filesystem::path& path, std::string_view bytes);

    std::filesystem::path folder_;
    Clock clock_;
    std::mutex mutex_;
};

// A log writer: every line it writes carries its separator. Cheap to copy;
// the LogFile must outlive it.
class Writer {
  public:
    Writer(LogFile& file, std::string_view separator) : file_(&file), separator_(separator) {}

    // A writer that drops every line: for tools that run the start-up's
    // configuration steps but must not pose as the server in its log.
    static Writer discarding() { return Writer(); }

    void write(std::string_view text) const noexcept {
        if (file_)
            file_->append(separator_, text);
    }
    void operator()(std::string_view text) const noexcept { write(text); }

    // Only for a writer bound to a file (not a discarding one).
    LogFile& file() const { return *file_; }

  private:
    Writer() = default;

    LogFile* file_ = nullptr;
    std::string separator_;
};

}  // namespace dero::log
