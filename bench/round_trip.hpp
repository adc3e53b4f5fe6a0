#pragma once

// A driver for benchmarks whose sessions wait one round trip before every
// statement, as a database across the network would; the embedded engine
// alone answers in microseconds.
//
//   context.open_connection = [driver = std::make_shared<bench::DistantDriver>(200)](
//                                 const db::ConnectParams& p) {
//       return std::make_unique<db::Connection>(driver, p);
//   };

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

#include "db/forwarding_session.hpp"
#include "db/sqlite/engine.hpp"

namespace dero::bench {

class DistantSession : public db::ForwardingSession {
  public:
    DistantSession(std::unique_ptr<db::Session> inner, std::int64_t round_trip_us)
        : ForwardingSession(std::move(inner)), round_trip_us_(round_trip_us) {}

  private:
    void before_statement() override {
        if (round_trip_us_ > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(round_trip_us_));
    }
    std::int64_t round_trip_us_;
};

// The embedded engine's driver, its sessions `round_trip_us` away.
class DistantDriver : public db::Driver {
  public:
    explicit DistantDriver(std::int64_t round_trip_us) : round_trip_us_(round_trip_us) {}

    std::unique_ptr<db::Session> open(const db::ConnectParams& params) override {
        return std::make_unique<DistantSession>(inner_->open(params), round_trip_us_);
    }

  private:
    std::shared_ptr<db::Driver> inner_ = db::sqlite::make_sqlite_driver();
    std::int64_t round_trip_us_;
};

}  // namespace dero::bench
