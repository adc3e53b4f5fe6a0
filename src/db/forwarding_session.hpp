#pragma once

#include <memory>
#include <utility>

#include "db/session.hpp"

namespace dero::db {

// A session that hands every call to another one: the base of drivers that
// wrap a real driver to watch, delay or break its statements (tests and
// benchmarks). before_statement() runs ahead of every query, execute,
// describe and procedure call; derived classes override what they need.
class ForwardingSession : public Session {
  public:
    explicit ForwardingSession(std::unique_ptr<Session> inner) : inner_(std::move(inner)) {}

    ResultSet query(std::string_view sql, const Binds& binds) override {
        before_statement();
        return inner_->query(sql, binds);
    }
    std::int64_t execute(std::string_view sql, const Binds& binds) override {
        before_statement();
        return inner_->execute(sql, binds);
    }
    ResultSet query_read_only(std::string_view sql, const Binds& binds,
                              const ReadOnlyLimits& limits) override {
        before_statement();
        return inner_->query_read_only(sql, binds, limits);
    }
    ProcedureDescription describe_procedure(std::string_view name) override {
        before_statement();
        return inner_->describe_procedure(name);
    }
    std::vector<Value> call_procedure(const ProcedureDescription& procedure,
                                      const std::vector<Value>& arguments) override {
        before_statement();
        return inner_->call_procedure(procedure, arguments);
    }
    void begin() override { inner_->begin(); }
    void commit() override { inner_->commit(); }
    void rollback() override { inner_->rollback(); }
    bool in_transaction() const override { return inner_->in_transaction(); }

  protected:
    virtual void before_statement() {}

    std::unique_ptr<Session> inner_;
};

}  // namespace dero::db
