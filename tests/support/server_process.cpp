/*
 * Starts the server binary as a child process for tests and checks on it afterwards. free_port and
 * port_is_free probe loopback ports by binding them. serve_folder writes a configuration file into
 * a folder, starts the binary named by DERO_BINARY through ChildProcess, and polls with
 * wait_for_port until the HTTP port accepts connections. ChildProcess keeps the exit status once
 * it has reaped the child, and running, wait and the destructor all share that stored status.
 * log_texts reads the server's LOG folder back as UTF-8 lines without time stamps.
 */
#include "support/server_process.hpp"

#include <gtest/gtest.h>

#include "regional/ansi.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace dero::test {

namespace fs = std::filesystem;

// Binding to port 0 makes the kernel choose an unused port, and getsockname reads that choice
// back. The socket is closed before returning, so the port is only known to have been free at that
// moment.
std::uint16_t free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("no free port");
    ::close(fd);
    // sin_port holds the port in network byte order, so ntohs converts it to the host value.
    return ntohs(addr.sin_port);
}

// A bind that succeeds, with no listen after it, shows the port can be taken now. If socket()
// fails, the port is reported as not free.
bool port_is_free(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    const bool free = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0)
        ::close(fd);
    return free;
}

// An unset or empty variable throws, so a run outside ctest fails with a clear message instead of
// trying to run an empty path.
fs::path server_binary() {
    const char* path = std::getenv("DERO_BINARY");
    if (!path || !*path)
        throw std::runtime_error("DERO_BINARY is not set (run through ctest)");
    return path;
}

ChildProcess::ChildProcess(const fs::path& binary, const std::vector<std::string>& args,
                           const fs::path& log_folder,
                           const std::map<std::string, std::string>& env)
    : out_(log_folder / "stdout.txt"), err_(log_folder / "stderr.txt") {
    // After fork the child runs the block below and never returns from it. The parent keeps pid_
    // and returns at once.
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    // stdin comes from /dev/null, so the server cannot wait on a terminal. O_TRUNC makes each
    // run's capture start empty.
    if (pid_ == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The overwrite flag 1 lets these entries replace inherited values. The rest of the
        // parent's environment passes through execv unchanged.
        for (auto& [k, v] : env)
            ::setenv(k.c_str(), v.c_str(), 1);
        // argv[0] is the binary path, the caller's args follow it, and execv needs the closing
        // nullptr. execv returns only on failure, and then _exit(127) ends the child without
        // running the parent's cleanup.
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
}

// Only a child whose status was never collected is killed. The blocking waitpid then reaps it, so
// no zombie remains.
ChildProcess::~ChildProcess() {
    if (!status_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int s;
        ::waitpid(pid_, &s, 0);
    }
}

void ChildProcess::signal(int sig) const {
    ::kill(pid_, sig);
}

// waitpid with WNOHANG does not block. Once the child has been reaped its status is stored, and
// later calls return false without calling waitpid on that pid again.
bool ChildProcess::running() {
    if (status_)
        return false;
    int s = 0;
    if (::waitpid(pid_, &s, WNOHANG) == pid_) {
        // A normal exit gives its exit code. A child killed by SIGTERM (15) gives 128 + 15 = 143.
        status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        return false;
    }
    return true;
}

// Polls every 10 ms. If the child is still running once the deadline has passed, it returns
// nullopt; otherwise it returns the stored status.
std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string.
static std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file is read again on every call, so while the child runs this returns what it has written
// so far.
std::string ChildProcess::out() const {
    return read_all(out_);
}

std::string ChildProcess::err() const {
    return read_all(err_);
}

// Opens a fresh socket for each connect attempt and retries every 20 ms. A zero timeout makes no
// attempt and returns false.
bool wait_for_port(std::uint16_t port, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// If LOG is missing, the error_code leaves the iterator empty and the result is empty.
std::vector<std::string> log_texts(const fs::path& folder) {
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto& f : fs::directory_iterator(folder / "LOG", ec)) {
        // Each file is converted with ansi_to_utf8 before it is split into lines.
        std::istringstream in(regional::ansi_to_utf8(read_all(f.path())));
        std::string line;
        while (std::getline(in, line)) {
            // Drops the CR of CRLF line ends.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Keeps the text after the first " - ", so "10:00:01 - Started" becomes "Started". A
            // line without " - " is kept whole.
            auto sep = line.find(" - ");
            lines.push_back(sep == std::string::npos ? line : line.substr(sep + 3));
        }
    }
    return lines;
}

std::unique_ptr<ChildProcess> serve_folder(const std::filesystem::path& folder,
                                           const std::string& server, std::uint16_t http,
                                           std::uint16_t tcp) {
    {
        // The inner scope closes and flushes the file before the server starts and reads it.
        // Sections and keys are written with CRLF line ends.
        std::ofstream config(folder / "Zozuzuz32.dll", std::ios::binary | std::ios::trunc);
        config << "[CONEXAO]\r\nUSUARIO=demo\r\nPASS=demo\r\nSERVER=" << server
               << "\r\n[SINCRONISMO]\r\nPORTA_SINCRONISMO=" << http << "\r\nPORTA_TCP=" << tcp
               << "\r\n[SERVIDOR_MOBILE]\r\nENDERECO=127.0.0.1\r\n";
    }
    // The system folder receives the child's stdout.txt and stderr.txt and is also passed to the
    // server through DERO_MOBILE_SYSTEM_DIR.
    const auto system = folder / "system";
    std::filesystem::create_directories(system);
    auto process = std::make_unique<ChildProcess>(
        server_binary(), std::vector<std::string>{"serve", "--dir", folder.string()}, system,
        std::map<std::string, std::string>{{"DERO_MOBILE_SYSTEM_DIR", system.string()}});
    // A missing listener is a non-fatal failure. The process is still returned, so the caller's
    // pointer kills and reaps it on destruction.
    if (!wait_for_port(http, std::chrono::seconds(20)))
        ADD_FAILURE() << "server did not listen; stderr: " << process->err();
    return process;
}

}  // namespace dero::test
