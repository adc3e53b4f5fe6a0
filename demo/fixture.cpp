/*
 * Gives each test its own copy of a demo database. Templates builds one database per scale the
 * first time that scale is asked for, using a fixed seed and the process's reference day, and
 * keeps it until the process ends. Each Fixture copies that file and its sequences file into a new
 * temporary folder, creates the parameter folders there and points PARAMETRO's folder values at
 * the copy. The fixture's folder is removed when the fixture is destroyed or when its construction
 * fails.
 */
#include "fixture.hpp"

#include <unistd.h>
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>

#include "database.hpp"
#include "db/factory/open_connection.hpp"
#include "routines/register.hpp"

namespace dero::demo {
namespace {

std::filesystem::path unique_folder(const char* prefix) {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name joins the prefix, the process id, a per-process counter and a random number.
        // create_directory returns false when the folder already exists, so a clash is retried up
        // to 100 times before giving up.
        auto path = base / (std::string(prefix) + std::to_string(::getpid()) + "-" +
                            std::to_string(counter++) + "-" + std::to_string(device() % 100000));
        if (std::filesystem::create_directory(path))
            return path;
    }
    throw std::runtime_error("cannot create a temporary folder");
}

// One template per scale, removed when the process ends.
class Templates {
  public:
    ~Templates() {
        std::error_code ignored;
        for (auto& [scale, folder] : folders_)
            std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path get(std::int64_t scale) {
        // The lock is held through the whole build, so two threads asking for the same new scale
        // create only one template.
        std::lock_guard lock(mutex_);
        auto it = folders_.find(scale);
        if (it != folders_.end())
            return it->second;
        const auto folder = unique_folder("dero-demo-template-");
        GeneratorOptions options;
        options.seed = Fixture::seed();
        options.scale = scale;
        options.today = Fixture::reference_day();
        create_database(folder / database_file_name, folder, options);
        folders_[scale] = folder;
        return folder;
    }

  private:
    std::mutex mutex_;
    std::map<std::int64_t, std::filesystem::path> folders_;
};

Templates& templates() {
    static Templates instance;
    return instance;
}

}  // namespace

std::uint64_t Fixture::seed() {
    // With a fixed seed, every template in every run holds the same generated rows.
    return 20261212;
}

DateTime Fixture::reference_day() {
    // Taken once per process, so every template and fixture shares one day even if the run crosses
    // midnight.
    static const DateTime today = [] {
        const DateTime now = DateTime::now();
        return DateTime::date(now.year, now.month, now.day);
    }();
    return today;
}

Fixture::Fixture(std::int64_t scale) {
    register_routines();
    const auto source = templates().get(scale);
    folder_ = unique_folder("dero-demo-");
    try {
        const auto file = database_file();
        std::filesystem::copy_file(source / database_file_name, file);
        const auto sequences = source / (std::string(database_file_name) + ".sequences");
        // The sequences file is copied only when the template has one.
        if (std::filesystem::exists(sequences)) {
            std::filesystem::copy_file(sequences,
                                       folder_ / (std::string(database_file_name) + ".sequences"));
        }
        create_parameter_folders(folder_);
        // Folders named by parameters move to this fixture's folder; the
        // picture rows keep naming the template's files, which stay.
        auto connection = connect();
        // Only values that start with the template's folder change. For example,
        // "<template>/Imagens/Produtos" becomes "<fixture folder>/Imagens/Produtos".
        connection->execute(
            "UPDATE PARAMETRO SET VALOR = REPLACE(VALOR, :OLD, :NEW) WHERE VALOR LIKE :PATTERN",
            {{"OLD", db::Value(source.generic_string())},
             {"NEW", db::Value(folder_.generic_string())},
             {"PATTERN", db::Value(source.generic_string() + "%")}});
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        throw;
    }
}

Fixture::~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::filesystem::path Fixture::database_file() const {
    return folder_ / database_file_name;
}

db::ConnectParams Fixture::params() const {
    return {"sqlite:" + database_file().string(), "", "", folder_};
}

std::unique_ptr<db::Connection> Fixture::connect() const {
    return db::open_connection(params());
}

}  // namespace dero::demo
