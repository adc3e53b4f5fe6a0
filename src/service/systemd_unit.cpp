/*
 * Writes, enables and removes the systemd unit that runs the server, calling the systemctl program
 * in a child process. unit_text builds the file's text. install_unit writes it into unit_folder(),
 * then reloads and enables it, while uninstall_unit stops and disables before removing the file
 * and reloading. When DERO_SYSTEMD_DIR is set, both skip the root check and every systemctl call,
 * so only the file in that folder is written or removed.
 */
#include "service/systemd_unit.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <vector>

namespace dero::service {

namespace fs = std::filesystem;

namespace {

bool running_as_root() {
    return ::geteuid() == 0;
}

std::string unit_file_name() {
    std::string name(kServiceName);
    name.append(".service");
    return name;
}

// Runs systemctl with the arguments; false when it is missing or fails.
bool systemctl(std::initializer_list<const char*> args) {
    // Uses fork, then execvp, which searches PATH. A child whose exec fails exits with 127, and
    // the parent counts only a normal exit with status 0 as success, so a missing program or a
    // child killed by a signal both give false.
    pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // argv[0] is the program name itself, and the list ends with the null pointer execvp
        // needs.
        std::vector<char*> argv{const_cast<char*>("systemctl")};
        for (auto a : args)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        ::execvp("systemctl", argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Wraps the path in double quotes, escaping each quote and backslash, so a folder with spaces
// stays one ExecStart argument: /opt/my app becomes "/opt/my app".
std::string quoted(const fs::path& p) {
    std::string out = "\"";
    for (char c : p.string()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

fs::path unit_folder() {
    if (const char* dir = std::getenv("DERO_SYSTEMD_DIR"); dir && *dir)
        return dir;
    return "/etc/systemd/system";
}

std::string unit_text(const fs::path& executable, const fs::path& working_folder) {
    std::string t;
    t += "[Unit]\n";
    t += "Description=" + std::string(kDescription) + "\n";
    t += "After=network-online.target\nWants=network-online.target\n";
    // A start that keeps failing (an unusable configuration, a database that
    // stays away) ends in the failed state instead of restarting for ever.
    t += "StartLimitIntervalSec=" + std::to_string(kStartLimitIntervalSeconds) + "\n";
    t += "StartLimitBurst=" + std::to_string(kStartLimitBurst) + "\n\n";
    // The server says READY=1 once the database answered and both transports
    // listen, so `systemctl start` waits for that and reports a failed start.
    t += "[Service]\nType=notify\nNotifyAccess=main\n";
    t += "ExecStart=" + quoted(executable) + " serve --dir " + quoted(working_folder) + "\n";
    t += "WorkingDirectory=" + working_folder.string() + "\n";  // taken verbatim, no quotes
    t += "LimitNOFILE=65536\n";  // a descriptor per connection, database connection and file
    // serve exits 2, 3 or 4 when start-up fails and 1 when calls outlast the stop grace. Each
    // counts as a failure and restarts after 5 seconds until the start limit is reached, while 0
    // after a stop does not restart.
    t += "Restart=on-failure\nRestartSec=5\nKillSignal=SIGTERM\nTimeoutStopSec=60\n\n";
    t += "[Install]\nWantedBy=multi-user.target\n";
    return t;
}

int install_unit(const fs::path& working_folder, std::ostream& out, std::ostream& err) {
    const auto path = unit_folder() / unit_file_name();
    if (!running_as_root() && !std::getenv("DERO_SYSTEMD_DIR")) {
        err << "dero-mobile install: must run as root (it writes " << path.string()
            << " and enables the service)\n";
        return 1;
    }
    std::error_code ec;
    // On Linux this link names the running executable's full path, which ExecStart needs.
    const auto executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        err << "dero-mobile install: cannot find the executable: " << ec.message() << "\n";
        return 1;
    }
    {
        // The inner scope closes the file before systemctl reads it, and trunc replaces any unit
        // written before.
        std::ofstream file(path, std::ios::trunc);
        file << unit_text(executable, fs::absolute(working_folder));
        if (!file) {
            err << "dero-mobile install: cannot write " << path.string() << "\n";
            return 1;
        }
    }
    out << "Wrote " << path.string() << "\n";
    if (!std::getenv("DERO_SYSTEMD_DIR")) {
        // daemon-reload must come first so systemd sees the new file; if it fails, enable is not
        // tried.
        if (!systemctl({"daemon-reload"}) || !systemctl({"enable", unit_file_name().c_str()})) {
            err << "dero-mobile install: the unit is written but systemctl could not enable it\n";
            return 1;
        }
        out << "Service " << kServiceName << " (" << kDisplayName
            << ") enabled; start it with: systemctl start " << kServiceName << "\n";
    }
    out << "Its state: systemctl status " << kServiceName << "\n"
        << "Its output: journalctl -u " << kServiceName << " (the start-up and method lines go to "
        << (fs::absolute(working_folder) / "LOG").string() << ")\n";
    return 0;
}

int uninstall_unit(std::ostream& out, std::ostream& err) {
    const auto path = unit_folder() / unit_file_name();
    if (!running_as_root() && !std::getenv("DERO_SYSTEMD_DIR")) {
        err << "dero-mobile uninstall: must run as root (it removes " << path.string() << ")\n";
        return 1;
    }
    if (!std::getenv("DERO_SYSTEMD_DIR")) {
        // Their results are ignored: a unit that is not running or not enabled still gets removed.
        systemctl({"stop", unit_file_name().c_str()});
        systemctl({"disable", unit_file_name().c_str()});
    }
    std::error_code ec;
    // remove returns false without an error code when the file is absent, which counts as nothing
    // to do and exits 0.
    if (!fs::remove(path, ec)) {
        if (ec) {
            err << "dero-mobile uninstall: cannot remove " << path.string() << ": " << ec.message()
                << "\n";
            return 1;
        }
        out << "Service " << kServiceName << " was not installed\n";
        return 0;
    }
    if (!std::getenv("DERO_SYSTEMD_DIR"))
        systemctl({"daemon-reload"});
    out << "Removed " << path.string() << "\n";
    return 0;
}

}  // namespace dero::service
