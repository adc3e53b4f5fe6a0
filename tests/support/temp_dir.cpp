/*
 * Creates a unique folder with mkdtemp under the system temporary folder and deletes it
 * recursively on destruction; write and read move whole files as raw bytes by names relative to
 * it.
 */
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dero::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dero-test-XXXXXX").string();
    // mkdtemp replaces XXXXXX inside the buffer, so pattern then holds the created path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// Owner permissions are added first so the folder can be emptied. Errors go to ec, so the
// destructor never throws.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    auto p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace dero::test
