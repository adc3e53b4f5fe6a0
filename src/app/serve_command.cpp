#include <memory>

#include "app/commands.hpp"
#include "app/working_folder_option.hpp"
#include "demo/routines/register.hpp"
#include "service/serve.hpp"

namespace dero::app {

void add_serve_command(CLI::App& app) {
    auto* serve = app.add_subcommand(
        "serve",
        "Start the server: read the configuration, listen on the sync port (HTTP) and the TCP "
        "port, check the database, serve until SIGTERM or SIGINT");
    auto folder = std::make_shared<WorkingFolderOption>();
    folder->add_to(*serve);
    serve->callback([folder] {
        // The embedded engine finds the suite's stored routines in the process
        // registry; Oracle has its own and never looks there.
        demo::register_routines();
        const int status = service::serve(folder->folder());
        if (status != 0)
            throw CLI::RuntimeError(status);
    });
}

}  // namespace dero::app
