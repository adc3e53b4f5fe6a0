// dero-mobile config: inspect the configuration file and use its cipher.

#include <iostream>
#include <memory>
#include <string>

#include "app/commands.hpp"
#include "app/working_folder_option.hpp"
#include "config/cipher.hpp"
#include "config/config_file.hpp"
#include "config/connection_settings.hpp"
#include "log/log_file.hpp"
#include "regional/regional.hpp"

namespace dero::app {

namespace {

// An empty value is shown as "(not set)" rather than as a blank.
std::string shown(const std::string& value) {
    return value.empty() ? "(not set)" : value;
}

// Loads the settings through the server's start-up path, logging through a start-up writer on the
// folder's log file. A ConfigError ends the command with status 1.
void show(const std::filesystem::path& folder) {
    log::LogFile log_file(folder);
    const log::Writer startup(log_file, log::kStartupSeparator);
    config::ConnectionSettings settings;
    try {
        settings = config::load_connection_settings(folder, startup);
    } catch (const config::ConfigError& e) {
        std::cerr << "dero-mobile config show: " << e.what() << "\n";
        throw CLI::RuntimeError(1);
    }
    // The regional settings read from the file become the current ones before the values are
    // printed.
    regional::set_current(settings.regional);
    // The password itself is never printed, only whether it is set.
    std::cout << "Configuration file: " << settings.file.string() << "\n"
              << "User: " << shown(settings.vUsuario) << "\n"
              << "Password: " << (settings.vSenha.empty() ? "(not set)" : "********") << "\n"
              << "Server: " << shown(settings.vDataBase) << "\n"
              << "Port: " << settings.vPortaSync << "\n";
}

// Enciphers or deciphers with the configuration file's cipher. A CipherError, for example from a
// value that cannot be deciphered, ends the command with status 1.
void crypt(const std::string& action, const std::string& text) {
    try {
        std::cout << config::Crypt(action, text) << "\n";
    } catch (const config::CipherError& e) {
        std::cerr << "dero-mobile config crypt: " << e.what() << "\n";
        throw CLI::RuntimeError(1);
    }
}

}  // namespace

void add_config_command(CLI::App& app) {
    auto* config = app.add_subcommand("config", "Inspect the configuration file " +
                                                    std::string(config::kConfigFileName) +
                                                    " and use its value cipher");
    // Exactly one of show or crypt must follow, so "config" alone is refused by CLI parsing.
    config->require_subcommand(1);
    config->footer(
        "The configuration file is looked for in the working folder (the executable's folder, "
        "or --dir), then in the system folder " +
        std::string(config::kDefaultSystemFolder) + " (or $" +
        std::string(config::kSystemFolderVariable) + ").");

    // Shared so that the show callback can read the folder chosen with --dir after parsing.
    auto folder = std::make_shared<WorkingFolderOption>();
    auto* show_command = config->add_subcommand(
        "show",
        "Read the configuration as the server's start-up does and print user, server and port "
        "(password masked). Like start-up, it enciphers a plain [CONEXAO] section, writes the "
        "default port 211 when none is set, and logs to LOG/Log_<month>_<year>.txt.");
    show_command->footer(
        "Exit status 1 with a message when no configuration file is found or a value cannot be "
        "deciphered.\nThe configuration file is looked for in the working folder (the "
        "executable's folder, or --dir), then in the system folder " +
        std::string(config::kDefaultSystemFolder) + " (or $" +
        std::string(config::kSystemFolderVariable) + ").");
    folder->add_to(*show_command);
    // The folder is resolved only when the callback runs, after every option has been parsed.
    show_command->callback([folder] { show(folder->folder()); });

    // These strings are bound to the crypt options and must stay alive until its callback runs.
    auto action = std::make_shared<std::string>();
    auto text = std::make_shared<std::string>();
    auto* crypt_command = config->add_subcommand(
        "crypt",
        "Encipher (C) or decipher (D) one value with the configuration file's cipher and print "
        "the result; for administrators who edit the file by hand.");
    crypt_command->footer("Example: dero-mobile config crypt C vendas");
    // IsMember is case-sensitive here, so any value other than "C" or "D", including lowercase
    // "c", is refused before the callback runs.
    crypt_command->add_option("action", *action, "C to encipher, D to decipher")
        ->required()
        ->check(CLI::IsMember({"C", "D"}));
    // The text is passed unchanged, so surrounding spaces that reach the argument are enciphered
    // too.
    crypt_command->add_option("text", *text, "The text to encipher or decipher")->required();
    crypt_command->callback([action, text] { crypt(*action, *text); });
}

}  // namespace dero::app
