#pragma once

// The --dir option of the subcommands.
//
// The working folder plays the role of the executable's folder: it holds the
// configuration file (with the system folder as fallback), LOG, Imagem_Mobile,
// Relatorio and Erro_imagem. Without --dir it is the executable's folder.
//
//     auto folder = std::make_shared<WorkingFolderOption>();
//     folder->add_to(*command);
//     command->callback([folder] { run(folder->folder()); });

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>

namespace dero::app {

class WorkingFolderOption {
  public:
    // Adds "--dir DIR" (an existing folder) to the command.
    void add_to(CLI::App& command);
    // The folder given with --dir (absolute, ending with a separator), or the
    // executable's folder.
    std::filesystem::path folder() const;

  private:
    std::string dir_;
};

}  // namespace dero::app
