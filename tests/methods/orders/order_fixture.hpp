#pragma once

// A fresh demo database for the order tests, with a few rows of their own
// (company 901, stock 901, operators 901 and 902, customer 900001, products
// T-1, T-2, T-OFF, service 9001) and the order procedures watched: every
// call is recorded with the values it was given, and a test may make one of
// them fail.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/sqlite/engine.hpp"
#include "demo/fixture.hpp"
#include "log/log_file.hpp"
#include "server/session/server_module.hpp"
#include "support/temp_dir.hpp"

namespace dero::methods::orders::test {

struct ProcedureCall {
    std::string name;               // without the package
    std::vector<db::Value> values;  // as given, by position
};

class OrderDatabase : public ::testing::Test {
  protected:
    OrderDatabase();
    ~OrderDatabase() override;

    // The module of the test's session (created on first use) and a module
    // of a session of its own.
    server::session::ServerModule& module();
    std::unique_ptr<server::session::ServerModule> new_module();

    // What the server's sessions are created from.
    const server::session::ModuleContext& context() const { return context_; }
    void set_upload_limits(server::session::UploadLimits limits) {
        context_.upload_limits = limits;
    }

    // The database file, and a connection of its own for seeding and checking.
    std::filesystem::path database_file() const { return demo_.database_file(); }
    db::Connection& db() { return *check_; }
    db::Value scalar(const std::string& sql, const db::Binds& binds = {});
    std::int64_t count(const std::string& sql, const db::Binds& binds = {});

    // Makes the next value drawn from `sequence` be `next`.
    void set_next_value(const std::string& sequence, std::int64_t next);

    // The texts of the module log lines so far (after the separator).
    std::vector<std::string> log_lines() const;

    // The procedure calls so far, and their names in order.
    std::vector<ProcedureCall> calls() const;
    std::vector<std::string> call_names() const;
    std::vector<ProcedureCall> calls_of(const std::string& name) const;

    // Runs before the named procedure's own body, with its values; may throw.
    void before(const std::string& name, std::function<void(std::vector<db::Value>&)> hook);

  private:
    ::dero::test::TempDir logs_;
    demo::Fixture demo_;
    std::shared_ptr<db::sqlite::Routines> routines_;
    std::shared_ptr<db::Driver> driver_;
    log::LogFile log_file_;
    server::session::ModuleContext context_;
    std::unique_ptr<db::Connection> check_;
    std::unique_ptr<server::session::ServerModule> module_;

    struct Watch;
    std::shared_ptr<Watch> watch_;
};

// The JSON envelope of an upload, built from plain descriptions.
struct Line {
    std::string produto, quantidade, unitario, contrato, tp_contrato;
};
struct ServiceLine {
    std::string servico, quantidade, unitario, contrato, tp_contrato;
};
inline Line item(std::string produto, std::string quantidade = "1", std::string unitario = "10",
                 std::string contrato = "0", std::string tp_contrato = "") {
    return {std::move(produto), std::move(quantidade), std::move(unitario), std::move(contrato),
            std::move(tp_contrato)};
}
inline ServiceLine service_line(std::string servico = "9001", std::string quantidade = "1",
                                std::string unitario = "50", std::string contrato = "0",
                                std::string tp_contrato = "") {
    return {std::move(servico), std::move(quantidade), std::move(unitario), std::move(contrato),
            std::move(tp_contrato)};
}
struct Document {
    std::string tipo = "C", codigo_gestao, status, encerrar, cliente = "900001", operador = "901",
                forma = "2", tipo_pagto = "2", total, obs, estoque = "901", dinamico_cliente,
                dinamico1, dinamico2, nr_documento_financeiro;
    std::vector<Line> itens;
    std::vector<ServiceLine> servicos;
};
std::string order_json(const std::vector<Document>& documents);

}  // namespace dero::methods::orders::test
