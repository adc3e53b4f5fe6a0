#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dero::test {

// The texts of the module log lines in `file` (what follows the module's
// separator), in order, without the module's own connection lines.
std::vector<std::string> module_log_lines(const std::filesystem::path& file);

}  // namespace dero::test
