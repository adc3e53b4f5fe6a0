#pragma once

// A fresh demo database for a test, in a temporary folder of its own:
//
//   dero::demo::Fixture db;                      // small scale, well under a second
//   auto connection = db.connect();
//   connection->execute("INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE) VALUES (900001, 'Teste')");
//
// The first fixture of a given scale in a process generates a template
// database; every fixture copies it, so tests never see each other's rows.
// The parameters that name folders point into the fixture's folder.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "db/connection.hpp"
#include "regional/date_time.hpp"

namespace dero::demo {

class Fixture {
  public:
    static constexpr std::int64_t default_scale = 40;

    explicit Fixture(std::int64_t scale = default_scale);
    ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path database_file() const;
    // "sqlite:<file>" with the fixture's folder as working folder.
    db::ConnectParams params() const;
    std::unique_ptr<db::Connection> connect() const;

    // The generator's seed and the day the template data was made for.
    static std::uint64_t seed();
    static DateTime reference_day();

  private:
    std::filesystem::path folder_;
};

// The file name of the database in a demo folder.
inline constexpr const char* database_file_name = "demo.db";

}  // namespace dero::demo
