// dero-mobile demo: creates, when missing, the demo database, its
// configuration file and picture folders in a folder, then serves it.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/commands.hpp"
#include "config/config_file.hpp"
#include "config/connection_section.hpp"
#include "config/ini_file.hpp"
#include "demo/database.hpp"
#include "demo/fixture.hpp"
#include "demo/routines/register.hpp"
#include "service/serve.hpp"

namespace dero::app {

namespace {

// CLI11 writes the parsed options straight into these fields. port_given is not an option: the
// callback sets it after parsing.
struct DemoOptions {
    std::string dir;
    // This is the number of customers, which the option checks to lie between 5 and 10,000,000. It
    // matters only when a new database is created.
    std::int64_t scale = 200;
    int port = 211;
    bool port_given = false;  // --port was on the command line
    std::uint64_t seed = 20261212;
    bool no_serve = false;
};

// Scales from which creating the database takes long enough to show progress.
constexpr std::int64_t progress_scale = 5000;

// A plain connection section that the server enciphers on its first start.
void write_configuration(const std::filesystem::path& file, int port) {
    // This runs only when no configuration file exists. The file gets CRLF line endings.
    std::ofstream out(file, std::ios::trunc);
    out << "[" << config::kPlainSection << "]\r\n"
        << config::kUserKey << "=demo\r\n"
        << config::kPasswordKey << "=demo\r\n"
        << config::kServerKey << "=sqlite:" << demo::database_file_name << "\r\n"
        << "\r\n"
        << "[" << config::kPortSection << "]\r\n"
        << config::kPortKey << "=" << port << "\r\n";
    // The stream is checked once after all the writes, so a failed open and a failed write both
    // surface as this exception. The callback prints it and exits with status 1.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

void run(const DemoOptions& options) {
    // Without --dir, the executable's folder is used, which already ends with a separator.
    // create_directories does nothing when the folder exists.
    const std::filesystem::path folder =
        options.dir.empty() ? config::RetornaCaminhoEXE() : std::filesystem::absolute(options.dir);
    std::filesystem::create_directories(folder);
    const auto database = folder / demo::database_file_name;
    const auto configuration = folder / std::string(config::kConfigFileName);

    // An existing database is never regenerated, so --scale and --seed affect only the first
    // creation.
    if (std::filesystem::exists(database)) {
        std::cout << "Demo database: " << database.string() << " (exists, kept)\n";
    } else {
        demo::GeneratorOptions generator;
        generator.scale = options.scale;
        generator.seed = options.seed;
        const DateTime now = DateTime::now();
        generator.today = DateTime::date(now.year, now.month, now.day);
        // Progress is shown only for scales of 5000 and up.
        const bool show = options.scale >= progress_scale;
        std::size_t shown = 0;
        if (show) {
            generator.progress = [&](std::string_view table, std::int64_t rows) {
                std::string line = "Creating the demo database: " + std::string(table) + ", " +
                                   std::to_string(rows) + " rows";
                // "\r" returns to the start of the line. The padding blanks out what is left of a
                // longer previous line: 50 characters followed by 46 gives 4 spaces.
                std::cerr << "\r" << line
                          << std::string(shown > line.size() ? shown - line.size() : 0, ' ')
                          << std::flush;
                shown = line.size();
            };
        }
        const auto started = std::chrono::steady_clock::now();
        demo::RowCounts counts;
        try {
            counts = demo::create_database(database, folder, generator);
        } catch (...) {
            if (show)
                std::cerr << "\n";
            std::error_code ignored;
            std::filesystem::remove(database, ignored);
            std::filesystem::remove(folder / (std::string(demo::database_file_name) + ".sequences"),
                                    ignored);
            throw;
        }
        if (show)
            std::cerr << "\n";
        std::int64_t total = 0;
        // total sums the rows of every table, and counts.size() is the number of tables.
        for (const auto& [table, rows] : counts)
            total += rows;
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::cout << "Demo database: " << database.string() << " (created: scale " << options.scale
                  << ", " << total << " rows in " << counts.size() << " tables, " << seconds
                  << " s)\n";
    }
    // The picture folders are created on every run, even when the database already existed.
    demo::create_parameter_folders(folder);
    if (std::filesystem::exists(configuration)) {
        // An explicit --port is the port to serve on: it replaces the one
        // the file holds; everything else in the file is kept.
        config::IniFile ini(configuration);
        const std::string stored = ini.read(config::kPortSection, config::kPortKey);
        // The file is rewritten only for an explicit --port that differs from the stored port. A
        // file holding 8080 with no --port keeps 8080 rather than taking the default 211. A
        // missing key reads as empty and is replaced.
        if (options.port_given && stored != std::to_string(options.port)) {
            ini.write(config::kPortSection, config::kPortKey, std::to_string(options.port));
            std::cout << "Configuration: " << configuration.string()
                      << " (exists, port changed from " << (stored.empty() ? "none" : stored)
                      << " to " << options.port << ")\n";
        } else {
            std::cout << "Configuration: " << configuration.string() << " (exists, kept)\n";
        }
    } else {
        // A new file gets the chosen port, which is 211 unless --port was given.
        write_configuration(configuration, options.port);
        std::cout << "Configuration: " << configuration.string() << " (created, port "
                  << options.port << ")\n";
    }
    if (options.no_serve)
        return;
    // The engine's sessions find the suite's routines in the process registry.
    demo::register_routines();
    std::cout << "Serving " << folder.string() << " (stop with Ctrl+C)" << std::endl;
    // Appending "" makes the path end with a separator, the same form WorkingFolderOption::folder
    // returns.
    const int status = service::serve(folder / "");
    // The callback rethrows CLI::RuntimeError unchanged, so the process exits with the server's
    // status.
    if (status != 0)
        throw CLI::RuntimeError(status);
}

}  // namespace

void add_demo_command(CLI::App& app) {
    // The options are shared with the callback because CLI11 fills them during parsing and the
    // callback runs after this function has returned.
    auto options = std::make_shared<DemoOptions>();
    auto* demo = app.add_subcommand(
        "demo",
        "Create the demo database, its configuration file and picture folders when "
        "missing, then serve them");
    demo->add_option("--dir", options->dir,
                     "Folder of the demo (created when missing; default: the executable's folder)");
    demo->add_option("--scale", options->scale, "Number of customers of a new demo database")
        ->capture_default_str()
        ->check(CLI::Range(std::int64_t{5}, std::int64_t{10'000'000}));
    demo->add_option("--port", options->port,
                     "Sync port to serve on; written to the configuration file (a new one, or "
                     "an existing one's PORTA_SINCRONISMO)")
        ->capture_default_str()
        ->check(CLI::Range(1, 65535));
    demo->add_option("--seed", options->seed, "Seed of the data generator")->capture_default_str();
    demo->add_flag("--no-serve", options->no_serve,
                   "Only create what is missing; do not start the server");
    demo->callback([options, demo] {
        // count() tells an explicit --port apart from the default value.
        options->port_given = demo->count("--port") > 0;
        try {
            run(*options);
        } catch (const CLI::RuntimeError&) {
            throw;
        } catch (const std::exception& e) {
            std::cerr << "dero-mobile demo: " << e.what() << "\n";
            throw CLI::RuntimeError(1);
        }
    });
}

}  // namespace dero::app
