/*
 * Builds the command line, which requires exactly one subcommand. Each add_* call registers one
 * subcommand with its own callback. CLI11_PARSE runs the chosen callback, and on a parse error or
 * a thrown CLI::RuntimeError it returns CLI11's exit code.
 */
#include <CLI/CLI.hpp>

#include "app/commands.hpp"

int main(int argc, char** argv) {
    CLI::App app{
        "DERO Mobile sync server: serves the handheld clients of the business suite over HTTP "
        "and TCP, against the suite's Oracle database or the embedded demo database.",
        "dero-mobile"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "dero-mobile 0.1.0");

    dero::app::add_config_command(app);
    dero::app::add_serve_command(app);
    dero::app::add_install_commands(app);
    dero::app::add_call_command(app);
    dero::app::add_demo_command(app);
    dero::app::add_sql_command(app);

    CLI11_PARSE(app, argc, argv);
    return 0;
}
