#pragma once

// The suite's stored functions and procedures, emulated for the demo
// database and registered in the embedded engine. What each one does is
// written down in demo/README.md.

#include "db/sqlite/routines.hpp"

namespace dero::demo {

// Registers every routine; registering twice replaces the earlier ones.
void register_routines(db::sqlite::Routines& routines);
// Registers them once in the process's shared registry (the default of every
// embedded driver).
void register_routines();

// The groups, one file each.
void register_parameter_functions(db::sqlite::Routines& routines);
void register_utility_routines(db::sqlite::Routines& routines);
void register_catalogue_functions(db::sqlite::Routines& routines);
void register_order_procedures(db::sqlite::Routines& routines);
void register_stock_procedures(db::sqlite::Routines& routines);
void register_message_procedures(db::sqlite::Routines& routines);

}  // namespace dero::demo
