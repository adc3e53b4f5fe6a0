#pragma once

// The prepared statements of one connection by statement text, least
// recently used dropped first.

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/sqlite/handle.hpp"
#include "db/sqlite/translation_cache.hpp"

namespace dero::db::sqlite::engine {

struct PreparedStatement {
    std::string text;  // the statement as the caller gave it
    std::shared_ptr<const Translation> translation;
    StatementHandle statement;
    Stamp stamp;
    bool running = false;  // stepping now (a stored function may run statements meanwhile)
};

class StatementCache {
  public:
    static constexpr std::size_t kCapacity = 256;

    // The entry for `text` made against `stamp`, moved to the front; nullptr
    // when there is none.
    PreparedStatement* find(std::string_view text, const Stamp& stamp);
    PreparedStatement* insert(PreparedStatement entry);
    void clear();

  private:
    std::list<PreparedStatement> entries_;  // most recently used first
    std::unordered_map<std::string_view, std::list<PreparedStatement>::iterator> index_;
};

}  // namespace dero::db::sqlite::engine
