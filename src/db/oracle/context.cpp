#include "db/oracle/context.hpp"

#include <cstdlib>
#include <mutex>
#include <string>

#include "db/oracle/errors.hpp"

namespace dero::db::oracle {

namespace {

std::mutex context_mutex;
// Kept for the process's life and never destroyed: sessions held by other
// static objects may still release their connections during exit.
dpiContext* shared_context = nullptr;

}  // namespace

dpiContext* context(const std::filesystem::path& config_folder) {
    std::lock_guard lock(context_mutex);
    if (shared_context)
        return shared_context;

    const std::string folder = config_folder.empty() ? std::string() : config_folder.string();
    dpiContextCreateParams params{};
    params.defaultDriverName = "dero-mobile";
    params.defaultEncoding = "UTF-8";
    if (!folder.empty()) {
        params.oracleClientConfigDir = folder.c_str();
        // The Oracle client reads TNS_ADMIN; set it as well for client
        // releases that ignore the configuration folder given above.
        ::setenv("TNS_ADMIN", folder.c_str(), 1);
    }

    dpiErrorInfo info{};
    dpiContext* created = nullptr;
    if (dpiContext_createWithParams(DPI_MAJOR_VERSION, DPI_MINOR_VERSION, &params, &created,
                                    &info) != DPI_SUCCESS) {
        std::string message = info.message ? std::string(info.message, info.messageLength) : "";
        throw DatabaseError(missing_client_message(message));
    }
    shared_context = created;
    return shared_context;
}

DatabaseError last_error(dpiContext* ctx) {
    dpiErrorInfo info{};
    dpiContext_getError(ctx, &info);
    return to_database_error(info);
}

}  // namespace dero::db::oracle
