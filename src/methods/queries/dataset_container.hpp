#pragma once

// The dataset container of the named queries. A client receives one JSON
// object with a member per dataset; its value is the dataset written as a
// JSON storage document, compressed with zlib (default level) and encoded
// in Base64 (standard alphabet, '=' padding, no line breaks):
//
//   {"QSQL": "eJy..."}
//
// The storage document (docs/server.md has the whole shape):
//
//   {"FDBS": {"Version": 15, "Manager": {...},
//             "TableList": [{"class": "Table", "Name": "QSQL",
//                            "ColumnList": [{"Name", "DataType", "Size", "AllowNull", ...}],
//                            "RowList": [{"RowID": 0, "Original": {"COL": value, ...}}],
//                            ...}],
//             ...}}
//
// A NULL is left out of its row's "Original".

#include <cstddef>
#include <string>
#include <string_view>

#include "db/result_set.hpp"

namespace dero::methods::queries {

// The storage document of `rows` as the dataset `name`, uncompressed.
std::string storage_document(const db::ResultSet& rows, std::string_view name);

// The container text with one dataset. Throws dero::Error (TooLarge) when it
// would be longer than `max_bytes` (zero: no bound).
std::string encode_container(const db::ResultSet& rows, std::string_view name,
                             std::size_t max_bytes = 0);

// One decoded dataset of a container.
struct Dataset {
    std::string name;
    db::ResultSet rows;
};

// Whether a reply looks like a container: an object whose every member is a
// text (checked no further).
bool looks_like_container(std::string_view json);

// The datasets of a container text. Throws std::runtime_error saying what
// is wrong (not JSON, not Base64, not zlib, not a storage document of a
// known version, or a malformed table).
std::vector<Dataset> decode_container(std::string_view json);

}  // namespace dero::methods::queries
