/*
 * Times a handler call on the steady clock and reports it once through record, whichever way the
 * call ends, with failed left true unless the handler returned. Database-kind errors are also
 * counted separately before being rethrown unchanged; any other std::exception is rethrown as an
 * Internal error carrying its what() text.
 */
#include "server/rpc/invoke.hpp"

#include <chrono>

#include "errors/error_kind.hpp"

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
            throw Error(ErrorKind::NotAvailable,
                        "O método " + method.name + " ainda não está disponível neste servidor");
        Value result = method.handler(module, args);
        failed = false;
        record();
        return result;
    } catch (const Error& e) {
        if (metrics && e.kind() == ErrorKind::Database)
            metrics->record_database_error();
        record();
        throw;
    } catch (const std::exception& e) {
        record();
        throw Error(ErrorKind::Internal, e.what());
    }
}

}  // namespace dero::server::rpc
