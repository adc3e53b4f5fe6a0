#pragma once

// The deterministic data generator of the demo database: the same seed, scale
// and reference date always give the same rows.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "regional/date_time.hpp"

namespace dero::demo {

struct GeneratorOptions {
    std::uint64_t seed = 20261212;
    // Number of customers; every other volume follows from it (demo/README.md).
    std::int64_t scale = 100;
    // The day the data is made for: recent documents, contracts in force,
    // open periods are placed around it.
    DateTime today = DateTime::now();
    // Folder of the picture files that the rows name (written by the generator).
    std::filesystem::path picture_folder;
    // Called after each table with its name and row count.
    std::function<void(std::string_view table, std::int64_t rows)> progress;
};

// Rows written per table.
using RowCounts = std::map<std::string, std::int64_t>;

// Fills an empty demo schema through `connection`, in its current
// transaction (the caller begins and commits). Throws on any failure.
RowCounts generate(db::Connection& connection, const GeneratorOptions& options);

}  // namespace dero::demo
