#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dero::test {

// A TCP port on 127.0.0.1 that was free a moment ago.
std::uint16_t free_port();

// Whether a TCP port on 127.0.0.1 can be bound now.
bool port_is_free(std::uint16_t port);

// The dero-mobile binary under test (DERO_BINARY, set by ctest).
std::filesystem::path server_binary();

// A child process with stdin from /dev/null and stdout/stderr captured into
// files of `log_folder`. Killed (SIGKILL) if still running when destroyed.
class ChildProcess {
  public:
    ChildProcess(const std::filesystem::path& binary, const std::vector<std::string>& args,
                 const std::filesystem::path& log_folder,
                 const std::map<std::string, std::string>& env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void signal(int sig) const;
    // The exit status (128 + signal when killed), or nullopt on timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();

    std::string out() const;
    std::string err() const;

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path out_, err_;
};

// True once something accepts connections on the port.
bool wait_for_port(std::uint16_t port, std::chrono::milliseconds timeout);

// Writes `folder`'s configuration file for the database `server` (as the
// configuration's SERVER value) on 127.0.0.1 and the given ports, starts
// `dero-mobile serve` on it (with an empty system folder inside it) and waits
// until its HTTP port listens; a failure is reported to the running test.
std::unique_ptr<ChildProcess> serve_folder(const std::filesystem::path& folder,
                                           const std::string& server, std::uint16_t http,
                                           std::uint16_t tcp);

// The lines of the log files in `folder`/LOG, in file order, each without the
// time stamp (everything up to and including the first " - ").
std::vector<std::string> log_texts(const std::filesystem::path& folder);

}  // namespace dero::test
