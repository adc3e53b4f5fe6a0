#include "server/rpc/invoke.hpp"

#include <chrono>

#include "db/error.hpp"
#include "server/rpc/call_error.hpp"

namespace dero::server::rpc {

Value invoke(const Method& method, session::ServerModule& module, Arguments& args,
             Metrics* metrics) {
    const auto start = std::chrono::steady_clock::now();
    bool failed = true;
    auto record = [&] {
        if (metrics)
            metrics->record_call(method, std::chrono::steady_clock::now() - start, failed);
    };
    try {
        if (!method.handler)
            throw CallError(CallError::NotAvailable,
                            "Method " + method.name + " is not available on this server yet");
        Value result = method.handler(module, args);
        failed = false;
        record();
        return result;
    } catch (const CallError&) {
        record();
        throw;
    } catch (const db::DatabaseError& e) {
        if (metrics)
            metrics->record_database_error();
        record();
        throw CallError(CallError::Failed, e.what());
    } catch (const std::exception& e) {
        record();
        throw CallError(CallError::Failed, e.what());
    }
}

}  // namespace dero::server::rpc
