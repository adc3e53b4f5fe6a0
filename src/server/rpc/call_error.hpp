#pragma once

#include "errors/error_kind.hpp"

namespace dero::server::rpc {

// The older spelling of a classified failure, by HTTP status. New code throws
// dero::Error with its kind; this stays until no caller names a status.
class CallError : public Error {
  public:
    enum Status {
        BadRequest = 400,
        Unauthorized = 401,
        NotFound = 404,
        TooLarge = 413,
        HeaderTooLarge = 431,
        Failed = 500,
        NotAvailable = 501,
        Busy = 503,
    };

    CallError(Status status, const std::string& message) : Error(kind_of(status), message) {}

    static constexpr ErrorKind kind_of(Status status) {
        switch (status) {
            case BadRequest:
                return ErrorKind::BadArgument;
            case Unauthorized:
                return ErrorKind::Unauthorized;
            case NotFound:
                return ErrorKind::NotFound;
            case TooLarge:
                return ErrorKind::TooLarge;
            case HeaderTooLarge:
                return ErrorKind::HeaderTooLarge;
            case NotAvailable:
                return ErrorKind::NotAvailable;
            case Busy:
                return ErrorKind::Busy;
            case Failed:
                break;
        }
        return ErrorKind::Aborted;
    }
};

}  // namespace dero::server::rpc
