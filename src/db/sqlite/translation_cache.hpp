#pragma once

// Translations of one database by statement text, shared by its sessions.
// An entry is good while the catalogue and the routines it was made against
// are unchanged.

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/sqlite/translator.hpp"

namespace dero::db::sqlite::engine {

struct Stamp {
    std::uint64_t schema = 0;
    std::uint64_t routines = 0;
    bool operator==(const Stamp&) const = default;
};

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class TranslationCache {
  public:
    // Statements built with literals can be numerous; the cache starts over
    // when it reaches this size rather than grow without bound.
    static constexpr std::size_t kCapacity = 4096;

    std::shared_ptr<const Translation> find(std::string_view sql, const Stamp& stamp) const;
    void insert(std::string_view sql, std::shared_ptr<const Translation> translation,
                const Stamp& stamp);
    void clear();

  private:
    struct Entry {
        std::shared_ptr<const Translation> translation;
        Stamp stamp;
    };
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> entries_;
};

}  // namespace dero::db::sqlite::engine
