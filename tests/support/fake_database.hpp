/*
 * A fake database for tests, counting the sessions opened through it and refusing logins on
 * request. connection() wraps a FakeDriver in a db::Connection. Each FakeDriver::open either
 * throws or makes a FakeSession. Each FakeSession raises open_now while it lives. Queries return
 * empty results, and only the transaction flag keeps state. The FakeDatabase must outlive every
 * driver and session, since they hold references to it.
 */
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "db/connection.hpp"
#include "db/error.hpp"

namespace dero::test {

// A database that counts its sessions and can refuse logins, for tests of the
// layers above the drivers.
struct FakeDatabase {
    // Counts successful opens only, because a refused open throws before the increment.
    std::atomic<int> opened{0};
    // Sessions alive right now: raised in the FakeSession constructor and lowered in its
    // destructor, so a test can see whether sessions were released.
    std::atomic<int> open_now{0};
    // Checked on each open, so it can be switched between opens while a connection exists.
    std::atomic<bool> refuse{false};

    std::unique_ptr<db::Connection> connection(const db::ConnectParams& params);
};

class FakeSession : public db::Session {
  public:
    explicit FakeSession(FakeDatabase& d) : db_(d) { ++db_.open_now; }
    ~FakeSession() override { --db_.open_now; }
    db::ResultSet query(std::string_view, const db::Binds&) override { return {}; }
    std::int64_t execute(std::string_view, const db::Binds&) override { return 0; }
    db::ResultSet query_read_only(std::string_view, const db::Binds&,
                                  const db::ReadOnlyLimits&) override {
        return {};
    }
    db::ProcedureDescription describe_procedure(std::string_view) override { return {}; }
    std::vector<db::Value> call_procedure(const db::ProcedureDescription&,
                                          const std::vector<db::Value>&) override {
        return {};
    }
    void begin() override { in_transaction_ = true; }
    void commit() override { in_transaction_ = false; }
    void rollback() override { in_transaction_ = false; }
    bool in_transaction() const override { return in_transaction_; }

  private:
    FakeDatabase& db_;
    bool in_transaction_ = false;
};

class FakeDriver : public db::Driver {
  public:
    explicit FakeDriver(FakeDatabase& d) : db_(d) {}
    std::unique_ptr<db::Session> open(const db::ConnectParams&) override {
        // A refused login leaves both counters unchanged.
        if (db_.refuse)
            throw db::DatabaseError("ORA-01017: invalid username/password");
        ++db_.opened;
        return std::make_unique<FakeSession>(db_);
    }

  private:
    FakeDatabase& db_;
};

inline std::unique_ptr<db::Connection> FakeDatabase::connection(const db::ConnectParams& params) {
    // Each call builds a new driver, but all of them share this object's counters and flag.
    return std::make_unique<db::Connection>(std::make_shared<FakeDriver>(*this), params);
}

}  // namespace dero::test
