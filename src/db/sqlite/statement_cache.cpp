/*
 * Keeps prepared statements in a list ordered by use, with index_ mapping each text to its list
 * node; find() and insert() put the entry they touch at the front and insert() evicts from the
 * back. An entry marked running is never removed by any method, even when stale or cleared.
 */
#include "db/sqlite/statement_cache.hpp"

namespace dero::db::sqlite::engine {

PreparedStatement* StatementCache::find(std::string_view text, const Stamp& stamp) {
    auto it = index_.find(text);
    if (it == index_.end())
        return nullptr;
    auto entry = it->second;
    // A stale stamp drops the entry unless it is running; the index key goes first because it is a
    // view into the entry's text.
    if (!(entry->stamp == stamp)) {
        if (entry->running)
            return nullptr;
        index_.erase(it);
        entries_.erase(entry);
        return nullptr;
    }
    // splice relinks the node, so the iterator stored in index_ stays valid.
    entries_.splice(entries_.begin(), entries_, entry);
    return &*entry;
}

PreparedStatement* StatementCache::insert(PreparedStatement entry) {
    if (auto it = index_.find(entry.text); it != index_.end()) {
        // Only a running entry is left in place by find(); keep it and let
        // the new one stand beside it uncached.
        return nullptr;
    }
    while (entries_.size() >= kCapacity) {
        auto last = std::prev(entries_.end());
        // Eviction stops at a running tail entry, so the list may grow past kCapacity until that
        // entry finishes.
        if (last->running)
            break;
        index_.erase(last->text);
        entries_.pop_back();
    }
    entries_.push_front(std::move(entry));
    index_.emplace(entries_.front().text, entries_.begin());
    return &entries_.front();
}

void StatementCache::clear() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->running) {
            ++it;
            continue;
        }
        index_.erase(it->text);
        it = entries_.erase(it);
    }
}

}  // namespace dero::db::sqlite::engine
