#include "app/commands.hpp"

namespace dero::app {

void add_config_command(CLI::App& app) {
    auto* config = app.add_subcommand("config", "Inspect the configuration file");
    config->require_subcommand(1);
}

}  // namespace dero::app
