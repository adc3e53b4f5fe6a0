#include "methods/shared/upload_runner.hpp"

#include <exception>

#include "db/error.hpp"
#include "errors/error_kind.hpp"
#include "log/client_text.hpp"
#include "transfer/read_error.hpp"

namespace dero::methods::shared {

namespace {

// Undoes the call's work; a session that is already gone has nothing left
// to undo, and the call's own error is the one worth reporting.
void roll_back(server::session::ServerModule& module) {
    try {
        module.connection().rollback();
    } catch (const db::DatabaseError&) {
    }
}

// A database that another session holds for writing answers "busy" once its
// own wait (the engine's busy timeout) is over; the transaction is asked for
// again a bounded number of times before the upload gives up.
constexpr int kBeginAttempts = 3;

bool is_busy(const db::DatabaseError& e) {
    const int primary = e.code() & 0xff;
    return primary == 5 || primary == 6;  // SQLITE_BUSY, SQLITE_LOCKED
}

void begin_transaction(server::session::ServerModule& module) {
    for (int attempt = 1;; ++attempt) {
        try {
            module.connection().begin();
            return;
        } catch (const db::DatabaseError& e) {
            if (attempt == kBeginAttempts || !is_busy(e))
                throw;
        }
    }
}

// A JSON the client sent that is no list of the upload's classes is the
// client's mistake; anything else that stops the set-up is the server's.
ErrorKind abort_kind(const std::exception& e) {
    const auto* read = dynamic_cast<const transfer::ReadError*>(&e);
    if (!read)
        return ErrorKind::Aborted;
    return read->kind() == transfer::ReadError::Kind::Limit ? ErrorKind::TooLarge
                                                            : ErrorKind::BadArgument;
}

}  // namespace

bool run_upload_steps(server::session::ServerModule& module, const UploadStepFunctions& steps) {
    module.log(steps.reception_line);
    bool has_context = false;
    try {
        has_context = steps.setup();
    } catch (const std::exception& e) {
        module.log(std::string(steps.method) + " - Erro:" + log::client_text(e.what()));
        throw Error(abort_kind(e), std::string(kAbortMessage));
    }
    if (!has_context)
        return false;

    FileLedger files;
    bool transaction_open = false;
    try {
        if (steps.check)
            steps.check();
        begin_transaction(module);
        transaction_open = true;
        UploadEnd end = steps.body(files);
        if (end.commit) {
            module.connection().commit();
            files.commit();
            if (!end.commit_line.empty())
                module.log(end.commit_line);
        } else {
            module.connection().rollback();
            files.roll_back();
        }
        module.log("Processo Finalizado.");
        module.log(kUploadDashes);
        return end.result;
    } catch (const std::exception& e) {
        module.log("Erro: " + log::client_text(e.what()));
        module.log(kUploadDashes);
        if (transaction_open)
            roll_back(module);
        files.roll_back();
        return false;
    }
}

}  // namespace dero::methods::shared
