#pragma once

// Creating a demo database file: the schema scripts run through the embedded
// engine, the generated rows, the sequences placed after them and the
// database's own row hooks.

#include <filesystem>

#include "generator.hpp"

namespace dero::demo {

// Creates `file` (which must not exist) for the demo folder `folder`: the
// {DIR} of the scripts is `folder`, pictures go to the product picture folder
// below it. The engine keeps the sequences beside the file
// ("<file>.sequences"). Returns the rows written per table.
RowCounts create_database(const std::filesystem::path& file, const std::filesystem::path& folder,
                          GeneratorOptions options);

// The folders below a demo folder that the parameters name.
std::filesystem::path picture_folder(const std::filesystem::path& folder);
void create_parameter_folders(const std::filesystem::path& folder);

// The hooks that the suite's database runs on inserts (installed by
// create_database; demo/README.md): a new RETIRADA_PEDIDO row gets its
// LOGISTICA row, and an ITENS_INVENTARIO_ESTOQUE row inserted without NREG
// gets the next number.
void install_row_hooks(const std::filesystem::path& file);

}  // namespace dero::demo
