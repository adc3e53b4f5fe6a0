#pragma once

// From the folders the suite stores to the folders of this host.
//
// The suite keeps folders in its parameters as Windows paths
// ("C:\Imagens\Mobile\"), and file names below them with either separator.
// Every folder or file a method takes from the database or a client reaches
// the disk through one PathMap:
//
//  - "\" and "/" both separate; repeated separators count once, "." is
//    dropped and ".." removes the component before it (never the root).
//  - The table maps stored prefixes to host folders, for example
//    C:\Imagens -> /srv/dero/imagens. Prefixes match whole components,
//    case-insensitively (as Windows compares them); the longest prefix wins;
//    what follows it keeps its spelling.
//  - A host folder of the table that is relative, and a stored path that is
//    relative and matches no prefix, are taken from the working folder.
//  - A stored Windows path that no prefix maps (a drive letter or a
//    \\server\share) has no place on this host: UnmappedPath.
//
// Texts written to the database keep the suite's form; only the disk sees
// the mapped path.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dero::paths {

// A stored Windows path that the table does not map.
class UnmappedPath : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class PathMap {
  public:
    // Adds one entry of the table. Throws std::invalid_argument for an empty
    // prefix or host folder, or a prefix that names nothing (only separators).
    void add(std::string_view stored_prefix, const std::filesystem::path& host_folder);
    bool empty() const { return entries_.empty(); }

    // The host path of a stored folder or file; throws UnmappedPath.
    std::filesystem::path to_host(std::string_view stored,
                                  const std::filesystem::path& working_folder) const;

  private:
    struct Entry {
        std::string root;                   // "", "/", "C:" or "\\server"
        std::vector<std::string> prefix;    // components after the root
        std::filesystem::path host_folder;  // as configured
    };
    std::vector<Entry> entries_;
};

}  // namespace dero::paths
