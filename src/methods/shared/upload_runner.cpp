#include "methods/shared/upload_runner.hpp"

#include <exception>

#include "db/error.hpp"
#include "server/rpc/call_error.hpp"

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

}  // namespace

bool run_upload_steps(server::session::ServerModule& module, std::string_view method,
                      std::string_view reception_line, const std::function<bool()>& read,
                      const std::function<UploadEnd()>& body) {
    module.log(reception_line);
    bool has_list = false;
    try {
        has_list = read();
    } catch (const std::exception& e) {
        module.log(std::string(method) + " - Erro:" + e.what());
        throw server::rpc::CallError(server::rpc::CallError::Failed, std::string(kAbortMessage));
    }
    if (!has_list)
        return false;

    try {
        module.connection().begin();
        UploadEnd end = body();
        if (end.commit) {
            module.connection().commit();
            if (!end.commit_line.empty())
                module.log(end.commit_line);
        } else {
            module.connection().rollback();
        }
        module.log("Processo Finalizado.");
        module.log(kUploadDashes);
        return end.result;
    } catch (const std::exception& e) {
        module.log(std::string("Erro: ") + e.what());
        module.log(kUploadDashes);
        roll_back(module);
        return false;
    }
}

}  // namespace dero::methods::shared
