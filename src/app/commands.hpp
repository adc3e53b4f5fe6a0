#pragma once

#include <CLI/CLI.hpp>

// Each subcommand of dero-mobile lives in a file of its own and registers
// itself here. A command's callback reports failure by throwing
// CLI::RuntimeError with the exit status.
namespace dero::app {

void add_config_command(CLI::App& app);
void add_serve_command(CLI::App& app);
void add_install_commands(CLI::App& app);
void add_call_command(CLI::App& app);
void add_demo_command(CLI::App& app);
void add_sql_command(CLI::App& app);

}  // namespace dero::app
