#pragma once

// Command-line options of the benchmarks, "--name=N", taken out of argv
// before Google Benchmark reads the rest.

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace dero::bench {

// When `arg` is `prefix` (e.g. "--scale=") followed by a number, stores the
// number in `value` and returns true.
inline bool number_option(const char* arg, const char* prefix, std::int64_t& value) {
    const std::size_t length = std::strlen(prefix);
    if (std::strncmp(arg, prefix, length) != 0)
        return false;
    value = std::atoll(arg + length);
    return true;
}

}  // namespace dero::bench
