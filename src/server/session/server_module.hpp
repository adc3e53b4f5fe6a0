#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "db/connection.hpp"
#include "log/log_file.hpp"
#include "paths/path_map.hpp"

namespace dero::server::session {

// The caps of an upload, checked before its transaction opens: one call
// may not hold the database for writing without bound.
struct UploadLimits {
    std::size_t lines_per_document = 10'000;
    std::size_t documents_per_call = 500;
};

// What every module instance is created from. Filled once at start-up and
// only read afterwards, by all sessions at once.
struct ModuleContext {
    db::ConnectParams connect_params;  // deciphered user, password, server
    // Opens a (lazily connecting) connection; the server uses
    // db::open_connection, tests a fake driver.
    std::function<std::unique_ptr<db::Connection>(const db::ConnectParams&)> open_connection;
    log::LogFile* log_file = nullptr;  // shared by all writers
    std::filesystem::path working_folder;
    UploadLimits upload_limits;
    // Where the folders the suite stores lie on this host (the configuration
    // file's [CAMINHOS] section).
    paths::PathMap paths;
};

// One row of the module's in-memory order table (TIPO, CODIGO, SEQUENCIA,
// CD_CLIENTE), filled by the order history list and read by its item list.
struct PedidoRow {
    std::string tipo;
    std::int64_t codigo = 0;
    std::int64_t sequencia = 0;
    std::int64_t cd_cliente = 0;
};

// The server module of one client session: its own database connection, its
// log writer (" - Erro: " on every line) and the scratch state that its
// methods share between calls. One session's calls run one after another, so
// nothing here takes a lock.
class ServerModule {
  public:
    // The connection is opened, and logged, when a call first needs it
    // (calls that never touch the database cost no connection). A failed
    // connect is logged; the next statement connects again.
    explicit ServerModule(const ModuleContext& context)
        : ServerModule(context, context.connect_params) {}
    // With connection parameters other than the context's.
    ServerModule(const ModuleContext& context, const db::ConnectParams& params);
    ~ServerModule();
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;

    db::Connection& connection() {
        if (!connection_)
            open_connection();
        return *connection_;
    }
    // True while the connection holds a transaction open (false before it
    // was ever opened).
    bool in_transaction() const { return connection_ && connection_->in_transaction(); }
    const log::Writer& log() const { return log_; }
    void log(std::string_view text) const { log_.write(text); }
    const ModuleContext& context() const { return context_; }
    const std::filesystem::path& working_folder() const { return context_.working_folder; }

    std::vector<PedidoRow>& cds_pedidos() { return cds_pedidos_; }

    // Scratch state of a domain, kept for the module's life: one default-
    // constructed T per module, created on first use.
    template <typename T>
    T& scratch() {
        auto& slot = scratch_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

  private:
    void open_connection();

    const ModuleContext& context_;
    db::ConnectParams params_;
    log::Writer log_;
    std::unique_ptr<db::Connection> connection_;
    std::vector<PedidoRow> cds_pedidos_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> scratch_;
};

}  // namespace dero::server::session
