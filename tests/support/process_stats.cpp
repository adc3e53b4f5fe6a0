/*
 * Reads a process's memory fields, CPU time and open descriptor count from /proc/<pid>. It gets
 * and sets resource limits of any process by pid through prlimit. Each function reads /proc afresh
 * on each call.
 */
#include "support/process_stats.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dero::test {

std::uint64_t status_kib(pid_t pid, std::string_view field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::stoull(line.substr(prefix.size()));
    }
    return 0;
}

double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name (field 2) may hold blanks; fields 14 and 15 follow it.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Counting starts at 3 because the command name is field 2. Fields 14 and 15 are user and
    // system time in clock ticks.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    // Ticks divided by ticks per second: 250 ticks at 100 per second is 2.5 seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::size_t open_descriptors(pid_t pid) {
    std::size_t n = 0;
    std::error_code ec;
    // Any error, such as a process that has exited, ends the count. A missing directory gives 0.
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

bool set_limit(pid_t pid, int resource, std::uint64_t soft, std::uint64_t hard) {
    rlimit limit{static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)};
    return ::prlimit(pid, static_cast<__rlimit_resource>(resource), &limit, nullptr) == 0;
}

std::pair<std::uint64_t, std::uint64_t> get_limit(pid_t pid, int resource) {
    rlimit limit{};
    ::prlimit(pid, static_cast<__rlimit_resource>(resource), nullptr, &limit);
    // When prlimit fails, limit stays zero-initialised, so the result is {0, 0}.
    return {limit.rlim_cur, limit.rlim_max};
}

}  // namespace dero::test
