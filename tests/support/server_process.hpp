#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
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

// The lines of the log files in `folder`/LOG, in file order, each without the
// time stamp (everything up to and including the first " - ").
std::vector<std::string> log_texts(const std::filesystem::path& folder);

}  // namespace dero::test
