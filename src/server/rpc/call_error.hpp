#pragma once

#include <stdexcept>
#include <string>

namespace dero::server::rpc {

// A call that cannot be answered with a result. `status` is the HTTP status the
// HTTP transport answers with; the TCP transport sends only the message.
class CallError : public std::runtime_error {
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

    CallError(Status status, const std::string& message)
        : std::runtime_error(message), status_(status) {}

    Status status() const { return status_; }

  private:
    Status status_;
};

}  // namespace dero::server::rpc
