/*
 * Looks up result columns by name without regard to case; every accessor goes through find_column.
 */
#include "db/result_set.hpp"

#include <strings.h>

#include "db/error.hpp"

namespace dero::db {

std::optional<std::size_t> ResultSet::find_column(std::string_view name) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i].name;
        // Sizes are compared first, so strncasecmp covers whole names and "ID" never matches
        // "IDX".
        if (c.size() == name.size() && strncasecmp(c.data(), name.data(), c.size()) == 0) return i;
    }
    return std::nullopt;
}

std::size_t ResultSet::column(std::string_view name) const {
    if (auto i = find_column(name)) return *i;
    throw DatabaseError("column not found: " + std::string(name));
}

const Value& ResultSet::at(std::size_t row, std::string_view column_name) const {
    // A bad column name throws DatabaseError, but a row index past the end throws
    // std::out_of_range from vector::at.
    return rows.at(row).at(column(column_name));
}

std::string ResultSet::text(std::size_t row, std::string_view column_name) const {
    return at(row, column_name).to_text();
}

}  // namespace dero::db
