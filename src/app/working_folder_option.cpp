/*
 * Defines the shared --dir option. add_to binds it to dir_ and accepts only an existing directory.
 * folder() returns that directory as an absolute path ending with a separator, or the executable's
 * folder when --dir was not given.
 */
#include "app/working_folder_option.hpp"

#include "config/config_file.hpp"

namespace dero::app {

void WorkingFolderOption::add_to(CLI::App& command) {
    command
        .add_option("--dir", dir_,
                    "Working folder, in place of the executable's folder: it holds the "
                    "configuration file " +
                        std::string(config::kConfigFileName) + " and the LOG folder")
        ->type_name("DIR")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
}

std::filesystem::path WorkingFolderOption::folder() const {
    if (dir_.empty())
        return config::RetornaCaminhoEXE();
    return std::filesystem::absolute(dir_) / "";
}

}  // namespace dero::app
