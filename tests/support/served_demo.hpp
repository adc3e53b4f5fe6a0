#pragma once

// A demo folder made by `dero-mobile demo --no-serve` and served by
// `dero-mobile serve` on ephemeral HTTP and TCP ports: the database, its
// sequence file, the configuration file, LOG and the picture folders all lie
// in the working folder, as in an installation.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace dero::test {

class ServedDemo {
  public:
    ServedDemo();
    ~ServedDemo();
    ServedDemo(const ServedDemo&) = delete;
    ServedDemo& operator=(const ServedDemo&) = delete;

    const std::filesystem::path& dir() const { return dir_.path(); }
    std::uint16_t http() const { return http_; }
    std::uint16_t tcp() const { return tcp_; }
    ChildProcess& process() { return *server_; }

    // The bytes of the month's log files, in file name order.
    std::string raw_log() const;

  private:
    TempDir dir_;
    std::uint16_t http_, tcp_;
    std::unique_ptr<ChildProcess> server_;
};

}  // namespace dero::test
