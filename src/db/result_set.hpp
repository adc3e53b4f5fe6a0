#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/value.hpp"

namespace dero::db {

struct Column {
    std::string name;  // upper case, as Oracle reports it
    Type type = Type::Null;  // the column's declared or inferred type
};

// All rows of a query, fetched.
class ResultSet {
public:
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;

    std::size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }

    // Column position by name, compared case-insensitively.
    std::optional<std::size_t> find_column(std::string_view name) const;
    // As find_column, but throws DatabaseError naming the missing column.
    std::size_t column(std::string_view name) const;

    const Value& at(std::size_t row, std::string_view column_name) const;
    // The row's value as text (the rendering of Value::to_text).
    std::string text(std::size_t row, std::string_view column_name) const;
};

}  // namespace dero::db
