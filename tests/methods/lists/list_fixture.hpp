#pragma once

// A fresh demo database for the list tests, the module of one session on it,
// and the module's log lines.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "demo/fixture.hpp"
#include "log/log_file.hpp"
#include "server/session/server_module.hpp"
#include "support/temp_dir.hpp"

namespace dero::methods::lists::test {

class ListDatabase : public ::testing::Test {
  protected:
    explicit ListDatabase(std::int64_t scale = demo::Fixture::default_scale);
    ~ListDatabase() override;

    server::session::ServerModule& module();
    const server::session::ModuleContext& context() const { return context_; }

    // A connection of its own for seeding and checking.
    db::Connection& db() { return *check_; }
    void run(const std::string& sql, const db::Binds& binds = {}) { check_->execute(sql, binds); }
    std::vector<std::string> column(const std::string& sql, const db::Binds& binds = {});

    // The texts of the module's log lines so far (after the separator),
    // without the module's own connection lines.
    std::vector<std::string> log_lines() const;
    // Forgets the lines so far.
    void clear_log();

  private:
    ::dero::test::TempDir logs_;
    demo::Fixture demo_;
    log::LogFile log_file_;
    server::session::ModuleContext context_;
    std::unique_ptr<db::Connection> check_;
    std::unique_ptr<server::session::ServerModule> module_;
    std::size_t seen_ = 0;
};

}  // namespace dero::methods::lists::test
