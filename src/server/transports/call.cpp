/*
 * Runs one remote call against a server module and turns its outcome into a Reply, so no Error or
 * std::exception leaves it. execute_call decodes the arguments, invokes the method and encodes the
 * result, or answers a stream's raw bytes. try_execute_here is the fast path. It acts only on
 * methods marked Runs::Inline, hands execute_call to the session manager's try_run_here, and
 * returns nullopt when that callback did not run, leaving the caller to queue the call.
 */
#include "server/transports/call.hpp"

#include <chrono>

#include "server/rpc/codec.hpp"
#include "server/rpc/invoke.hpp"

namespace dero::server::transports {

Reply execute_call(const rpc::Method& method, const std::function<rpc::Arguments()>& decode,
                   session::ServerModule& module, rpc::Metrics* metrics, bool raw_stream) {
    try {
        std::optional<rpc::Arguments> args;
        try {
            // A decode failure is counted as a failed call of zero duration here, and the outer
            // catch then counts it again as a refusal of its kind.
            args.emplace(decode());
        } catch (const Error&) {
            if (metrics)
                metrics->record_call(method, std::chrono::nanoseconds(0), true);
            // Rethrown so that the outer handler builds the error reply with the Error's own
            // status.
            throw;
        }
        rpc::Value result = rpc::invoke(method, module, *args, metrics);
        if (raw_stream && method.result == rpc::WireType::Stream) {
            Reply reply;
            // A result that is not Bytes leaves the body empty, yet the reply is still a binary
            // 200.
            if (auto* bytes = std::get_if<rpc::Bytes>(&result))
                reply.body.assign(bytes->begin(), bytes->end());
            reply.binary = true;
            return reply;
        }
        // The arguments go to encode_result along with the value.
        return Reply{200, rpc::encode_result(*args, result), false};
    } catch (const Error& e) {
        return refusal(metrics, e);
    } catch (const std::exception& e) {
        // Any other exception becomes an Internal refusal, which maps to 500.
        return refusal(metrics, ErrorKind::Internal, e.what());
    }
}

std::optional<Reply> try_execute_here(session::SessionManager& sessions,
                                      const std::shared_ptr<session::Session>& session,
                                      const rpc::Method& method,
                                      const std::function<rpc::Arguments()>& decode,
                                      rpc::Metrics* metrics, bool raw_stream) {
    if (method.runs != rpc::Runs::Inline)
        return std::nullopt;
    std::optional<Reply> reply;
    // `reply` is set only if try_run_here runs the callback; otherwise it stays nullopt and the
    // call is queued.
    sessions.try_run_here(session, [&](session::ServerModule& module) {
        reply = execute_call(method, decode, module, metrics, raw_stream);
    });
    return reply;
}

}  // namespace dero::server::transports
