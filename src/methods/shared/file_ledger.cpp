/*
 * Records every file an upload created or replaced, so that commit drops the backups and rollback
 * restores the old state, newest first. Filesystem errors are swallowed.
 */
#include "methods/shared/file_ledger.hpp"

#include <system_error>
#include <utility>

namespace dero::methods::shared {

// After commit the list is empty, so this undoes nothing.
FileLedger::~FileLedger() {
    roll_back();
}

void FileLedger::created(std::filesystem::path file) {
    entries_.push_back({std::move(file), {}});
}

void FileLedger::replaced(std::filesystem::path file, std::filesystem::path backup) {
    entries_.push_back({std::move(file), std::move(backup)});
}

void FileLedger::commit() noexcept {
    std::error_code ignored;
    for (const Entry& entry : entries_)
        if (!entry.backup.empty())
            std::filesystem::remove(entry.backup, ignored);
    // Clearing keeps the destructor's rollback from touching committed files.
    entries_.clear();
}

void FileLedger::roll_back() noexcept {
    roll_back_to(0);
}

// Undoes entries from the newest down to mark. For example, with five entries and mark 2, the
// fifth, fourth and third are undone in that order. A file with no backup is removed; otherwise
// its backup is renamed back over it.
void FileLedger::roll_back_to(std::size_t mark) noexcept {
    std::error_code ignored;
    while (entries_.size() > mark) {
        const Entry& last = entries_.back();
        if (last.backup.empty())
            std::filesystem::remove(last.file, ignored);
        else
            std::filesystem::rename(last.backup, last.file, ignored);
        entries_.pop_back();
    }
}

}  // namespace dero::methods::shared
