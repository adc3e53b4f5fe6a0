#pragma once

// The files one upload call created or replaced, so that they follow the
// call's transaction: kept when it commits, undone when it rolls back. A
// replaced file's old content waits aside (a backup next to it) until then.
//
//     FileLedger ledger;
//     ... writers record every file they touch ...
//     connection.commit();
//     ledger.commit();     // backups removed
//   or
//     ledger.roll_back();  // new files removed, replaced ones restored

#include <cstddef>
#include <filesystem>
#include <vector>

namespace dero::methods::shared {

class FileLedger {
  public:
    FileLedger() = default;
    FileLedger(const FileLedger&) = delete;
    FileLedger& operator=(const FileLedger&) = delete;
    // A ledger left open rolls back: a call that ended without committing
    // keeps none of its files.
    ~FileLedger();

    // `file` did not exist before this call wrote it.
    void created(std::filesystem::path file);
    // `file` existed; its old content is now in `backup`.
    void replaced(std::filesystem::path file, std::filesystem::path backup);

    // Keeps every file written and drops the backups.
    void commit() noexcept;
    // Undoes every write, the latest first: new files removed, replaced
    // ones given their old content back. Best effort: a file that cannot be
    // restored is left as it is and the rest still undone.
    void roll_back() noexcept;

    bool empty() const { return entries_.empty(); }

    // A point to come back to: undoing back to it takes back only what was
    // written since (e.g. one picture whose row failed), the latest first.
    std::size_t mark() const { return entries_.size(); }
    void roll_back_to(std::size_t mark) noexcept;

  private:
    struct Entry {
        std::filesystem::path file;
        std::filesystem::path backup;  // empty: the file is new
    };
    std::vector<Entry> entries_;
};

}  // namespace dero::methods::shared
