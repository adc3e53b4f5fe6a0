/*
 * Runs the dero-mobile binary named by DERO_BINARY as a child process. It builds the child's argv
 * and environment from the caller's process environment. It redirects stdin from /dev/null and
 * captures stdout and stderr in files in a temporary directory, which are read after the child is
 * reaped.
 */
#include "support/run_binary.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/temp_dir.hpp"

extern char** environ;

namespace dero::test {

std::string dero_binary() {
    const char* path = std::getenv("DERO_BINARY");
    if (path == nullptr || *path == '\0') {
        throw std::runtime_error("DERO_BINARY is not set (run the tests through ctest)");
    }
    return path;
}

RunResult run_dero(const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env) {
    const std::string binary = dero_binary();
    // The capture files live only as long as this TempDir, so they are read before the function
    // returns.
    TempDir capture;
    const std::string out_path = (capture / "out").string();
    const std::string err_path = (capture / "err").string();

    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Inherited variables named in `env` are dropped here, so they are either replaced by the
        // next loop or, with an empty value, left out.
        if (!env.contains(name))
            env_strings.push_back(entry);
    }
    for (const auto& [name, value] : env) {
        if (!value.empty())
            env_strings.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    // envp and argv point into the string vectors, which must stay unchanged until posix_spawn has
    // returned.
    for (auto& s : env_strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_strings{binary};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin is /dev/null, so a child that reads input gets EOF at once instead of blocking the
    // test.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawn returns the error number itself rather than setting errno.
        throw std::runtime_error("cannot run " + binary + ": " + std::strerror(spawned));
    }
    int status = 0;
    // Retries a wait interrupted by a signal.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");
    }
    RunResult result;
    // A child killed by SIGKILL (9) gives 137.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = capture.read("out");
    result.err = capture.read("err");
    return result;
}

}  // namespace dero::test
