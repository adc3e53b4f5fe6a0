/*
 * Builds one session's module: a log writer on the context's shared log file, and a database
 * connection that is opened on demand. If the factory returns no connection, or throws before
 * returning one, open_connection puts in a connection whose driver throws a DatabaseError on open.
 * The next statement then fails as a database error rather than going through a null pointer.
 */
#include "server/session/server_module.hpp"

#include <exception>
#include <stdexcept>

#include "db/error.hpp"

namespace dero::server::session {

namespace {

// The constructor calls this in its initializer list, so a module is never built on a null log
// pointer.
log::LogFile& require_log(const ModuleContext& context) {
    if (!context.log_file)
        throw std::logic_error("module context without a log file");
    return *context.log_file;
}

}  // namespace

ServerModule::ServerModule(const ModuleContext& context, const db::ConnectParams& params)
    : context_(context), params_(params), log_(require_log(context), log::kModuleSeparator) {
    log_("ServerMethods - Criando FDPrincipal");
}

void ServerModule::open_connection() {
    try {
        // If connect() throws after this assignment, connection_ keeps the failed connection and
        // the catch only logs.
        connection_ = context_.open_connection(params_);
        connection_->connect();
        log_("ServerMethods - FDPrincipal conectado");
    } catch (const std::exception& e) {
        log_(std::string("Problema ao se conectar no banco de dados - FDConnection! Erro: ") +
             e.what());
    }
    // Without a connection object at all (the driver could not even be
    // chosen) the first statement must still fail with a database error.
    if (!connection_) {
        struct NoDriver : db::Driver {
            std::unique_ptr<db::Session> open(const db::ConnectParams&) override {
                throw db::DatabaseError("no database driver for this connect string");
            }
        };
        connection_ = std::make_unique<db::Connection>(std::make_shared<NoDriver>(), params_);
    }
}

ServerModule::~ServerModule() = default;

}  // namespace dero::server::session
