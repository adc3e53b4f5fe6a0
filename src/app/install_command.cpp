/*
 * Registers two subcommands. install reads --dir through WorkingFolderOption and passes that
 * folder to service::install_unit; uninstall takes no options. Each one turns a nonzero status
 * from the service layer into CLI::RuntimeError, so the process exits with that status.
 */
#include <iostream>
#include <memory>

#include "app/commands.hpp"
#include "app/working_folder_option.hpp"
#include "service/systemd_unit.hpp"

namespace dero::app {

void add_install_commands(CLI::App& app) {
    auto* install = app.add_subcommand(
        "install", "Register the server as the systemd service SyncService (automatic start)");
    auto folder = std::make_shared<WorkingFolderOption>();
    folder->add_to(*install);
    install->callback([folder] {
        const int status = service::install_unit(folder->folder(), std::cout, std::cerr);
        if (status != 0)
            throw CLI::RuntimeError(status);
    });

    auto* uninstall =
        app.add_subcommand("uninstall", "Stop, disable and remove the systemd service SyncService");
    uninstall->callback([] {
        const int status = service::uninstall_unit(std::cout, std::cerr);
        if (status != 0)
            throw CLI::RuntimeError(status);
    });
}

}  // namespace dero::app
