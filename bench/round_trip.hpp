#pragma once

// A demo database for benchmarks whose sessions wait one round trip before
// every statement, as a database across the network would; the embedded
// engine alone answers in microseconds.
//
//   bench::DistantDemo world(10000, 200);   // scale, round trip in microseconds
//   methods::lists::GetListaCliente(*world.module, ...);

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

#include "db/connection.hpp"
#include "db/forwarding_session.hpp"
#include "db/sqlite/engine.hpp"
#include "demo/fixture.hpp"
#include "log/log_file.hpp"
#include "server/session/server_module.hpp"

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

// A fresh demo database of the given scale and a server module over it
// through a DistantDriver.
struct DistantDemo {
    DistantDemo(std::int64_t scale, std::int64_t round_trip_us)
        : demo(scale), log_file(demo.folder()) {
        context.connect_params = demo.params();
        context.open_connection =
            [driver = std::make_shared<DistantDriver>(round_trip_us)](const db::ConnectParams& p) {
                return std::make_unique<db::Connection>(driver, p);
            };
        context.log_file = &log_file;
        context.working_folder = demo.folder();
        module = std::make_unique<server::session::ServerModule>(context);
    }
    demo::Fixture demo;
    log::LogFile log_file;
    server::session::ModuleContext context;
    std::unique_ptr<server::session::ServerModule> module;
};

}  // namespace dero::bench
