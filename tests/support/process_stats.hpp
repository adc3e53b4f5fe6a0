#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace dero::test {

// A "<field>: <n> kB" line of /proc/<pid>/status (VmRSS, VmSize), in KiB;
// 0 when it is not there.
std::uint64_t status_kib(pid_t pid, std::string_view field);

// User plus system CPU time the process has used so far, in seconds.
double cpu_seconds(pid_t pid);

// Open file descriptors of the process.
std::size_t open_descriptors(pid_t pid);

// Sets a resource limit (RLIMIT_*) of a running process; false on failure.
bool set_limit(pid_t pid, int resource, std::uint64_t soft, std::uint64_t hard);

// The soft and hard limit of a running process.
std::pair<std::uint64_t, std::uint64_t> get_limit(pid_t pid, int resource);

}  // namespace dero::test
