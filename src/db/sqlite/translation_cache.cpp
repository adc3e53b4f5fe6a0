/*
 * Maps statement text to a translation and the stamp it was made under; a lookup counts as a hit
 * only when the stamp matches. Readers share the lock and writers take it alone.
 */
#include "db/sqlite/translation_cache.hpp"

#include <mutex>

namespace dero::db::sqlite::engine {

std::shared_ptr<const Translation> TranslationCache::find(std::string_view sql,
                                                          const Stamp& stamp) const {
    std::shared_lock lock(mutex_);
    // The transparent hash and equal_to<> let a string_view key search without building a string.
    auto it = entries_.find(sql);
    if (it == entries_.end() || !(it->second.stamp == stamp))
        return nullptr;
    return it->second.translation;
}

void TranslationCache::insert(std::string_view sql, std::shared_ptr<const Translation> translation,
                              const Stamp& stamp) {
    std::unique_lock lock(mutex_);
    // When full the whole map is dropped, not the oldest entries.
    if (entries_.size() >= kCapacity)
        entries_.clear();
    // Overwrites any stale entry for the same text.
    entries_.insert_or_assign(std::string(sql), Entry{std::move(translation), stamp});
}

void TranslationCache::clear() {
    std::unique_lock lock(mutex_);
    entries_.clear();
}

}  // namespace dero::db::sqlite::engine
