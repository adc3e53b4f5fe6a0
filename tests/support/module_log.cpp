/*
 * Loads a module log file and converts its ANSI bytes to UTF-8. It then splits the text on CRLF
 * and keeps what follows the module separator on each line. Lines without a separator are kept
 * whole.
 */
#include "support/module_log.hpp"

#include <fstream>
#include <sstream>

#include "log/log_file.hpp"
#include "regional/ansi.hpp"

namespace dero::test {

std::vector<std::string> module_log_lines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = regional::ansi_to_utf8(bytes.str());
    const std::string separator(log::kModuleSeparator);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const auto at = line.find(separator);
        lines.push_back(at == std::string::npos ? line : line.substr(at + separator.size()));
        // The 2 skips the CRLF. When the last line has no CRLF, end is the text size, so start
        // passes it and the loop stops.
        start = end + 2;
    }
    // The prefix is matched after the separator has been cut off, so it is checked against the
    // module text itself.
    std::erase_if(lines, [](const std::string& l) { return l.rfind("ServerMethods - ", 0) == 0; });
    return lines;
}

}  // namespace dero::test
