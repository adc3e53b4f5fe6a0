#include "methods/shared/file_ledger.hpp"

#include <system_error>
#include <utility>

namespace dero::methods::shared {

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
    entries_.clear();
}

void FileLedger::roll_back() noexcept {
    std::error_code ignored;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->backup.empty())
            std::filesystem::remove(it->file, ignored);
        else
            std::filesystem::rename(it->backup, it->file, ignored);
    }
    entries_.clear();
}

}  // namespace dero::methods::shared
