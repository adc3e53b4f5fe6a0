#pragma once

#include <map>
#include <string>
#include <vector>

namespace dero::test {

struct RunResult {
    int exit_code = -1;  // the exit status, or 128 + signal number
    std::string out;     // standard output
    std::string err;     // standard error
};

// The path of the built dero-mobile (the environment variable DERO_BINARY,
// which ctest sets); throws when it is not set.
std::string dero_binary();

// Runs dero-mobile with the arguments and waits for it. `env` adds or replaces
// environment variables (an empty value removes one).
RunResult run_dero(const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env = {});

}  // namespace dero::test
