#include "service/file_limit.hpp"

#include <sys/resource.h>

#include <fstream>

namespace dero::service {

namespace {

// Descriptors the process holds whatever its clients do: standard streams,
// listening sockets, event loops, the log and the start-up connection.
constexpr std::uint64_t kOwnFiles = 64;

// The kernel's ceiling for a limit of open files (fs.nr_open).
std::uint64_t kernel_ceiling() {
    std::uint64_t value = 0;
    std::ifstream in("/proc/sys/fs/nr_open");
    if (in >> value && value > 0)
        return value;
    return 1u << 20;
}

}  // namespace

std::uint64_t raise_open_file_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    rlim_t wanted = limit.rlim_max;
    if (wanted == RLIM_INFINITY)
        wanted = kernel_ceiling();
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? kernel_ceiling() : limit.rlim_cur;
}

std::size_t connections_within(std::uint64_t open_files) {
    if (open_files <= kOwnFiles + 2)
        return 1;
    return static_cast<std::size_t>((open_files - kOwnFiles) / 2);
}

}  // namespace dero::service
