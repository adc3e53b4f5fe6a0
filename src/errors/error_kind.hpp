#pragma once

// How every failure that can reach a client is classified. Code at any layer
// throws an Error of one kind; the transports turn the kind into the HTTP
// status and the TCP error reply in one place and count refusals by kind.
// A method throws kinds, never statuses.
//
//   throw Error(ErrorKind::BadArgument, "Código de operador inválido: 'x'");
//
// Messages are for the client: Portuguese, like the log lines.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dero {

enum class ErrorKind {
    BadArgument,     // a value the caller sent cannot be used (400)
    Unauthorized,    // credentials missing or wrong (401)
    NotFound,        // no such method, class or path (404)
    TooLarge,        // a body or frame over its limit (413)
    HeaderTooLarge,  // a request header block over its limit (431)
    Busy,            // a limit of the server is reached; try again later (503)
    Stopping,        // the server is stopping (503)
    NotAvailable,    // declared but not built on this server (501)
    Aborted,         // the method ended the call without a result (500)
    Database,        // the database refused a statement or is unreachable (500)
    Internal,        // anything else: a fault of the server (500)
};

inline constexpr ErrorKind kErrorKinds[] = {
    ErrorKind::BadArgument, ErrorKind::Unauthorized,   ErrorKind::NotFound,
    ErrorKind::TooLarge,    ErrorKind::HeaderTooLarge, ErrorKind::Busy,
    ErrorKind::Stopping,    ErrorKind::NotAvailable,   ErrorKind::Aborted,
    ErrorKind::Database,    ErrorKind::Internal,
};
inline constexpr std::size_t kErrorKindCount = std::size(kErrorKinds);

// The kind's name in metrics: "bad_argument", "not_found", ...
constexpr std::string_view error_kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::BadArgument:
            return "bad_argument";
        case ErrorKind::Unauthorized:
            return "unauthorized";
        case ErrorKind::NotFound:
            return "not_found";
        case ErrorKind::TooLarge:
            return "too_large";
        case ErrorKind::HeaderTooLarge:
            return "header_too_large";
        case ErrorKind::Busy:
            return "busy";
        case ErrorKind::Stopping:
            return "stopping";
        case ErrorKind::NotAvailable:
            return "not_available";
        case ErrorKind::Aborted:
            return "aborted";
        case ErrorKind::Database:
            return "database";
        case ErrorKind::Internal:
            return "internal";
    }
    return "internal";
}

// A failure of a known kind; what() is the message the client gets.
class Error : public std::runtime_error {
  public:
    Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

    ErrorKind kind() const { return kind_; }

  private:
    ErrorKind kind_;
};

}  // namespace dero
