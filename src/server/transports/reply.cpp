/*
 * Maps error kinds to HTTP statuses and builds every error reply through refusal, which counts the
 * refusal by kind when metrics are given and JSON-encodes the message.
 */
#include "server/transports/reply.hpp"

#include "server/rpc/codec.hpp"
#include "server/rpc/metrics.hpp"

namespace dero::server::transports {

unsigned http_status(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::BadArgument:
            return 400;
        case ErrorKind::Unauthorized:
            return 401;
        case ErrorKind::NotFound:
            return 404;
        case ErrorKind::TooLarge:
            return 413;
        case ErrorKind::HeaderTooLarge:
            return 431;
        case ErrorKind::Busy:
        case ErrorKind::Stopping:
            return 503;
        case ErrorKind::NotAvailable:
            return 501;
        case ErrorKind::Aborted:
        case ErrorKind::Database:
        case ErrorKind::Internal:
            // Aborted, Database and Internal fall through to 500, as does any value outside the
            // listed cases.
            break;
    }
    return 500;
}

Reply refusal(rpc::Metrics* metrics, ErrorKind kind, std::string_view message) {
    if (metrics)
        metrics->record_refusal(kind);
    // An error reply always has binary set to false, so it goes out as JSON.
    return Reply{http_status(kind), rpc::encode_error(message), false};
}

Reply refusal(rpc::Metrics* metrics, const Error& error) {
    // Uses the Error's kind and its what() text as the message.
    return refusal(metrics, error.kind(), error.what());
}

}  // namespace dero::server::transports
