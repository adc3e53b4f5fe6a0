#pragma once

#include <string>
#include <vector>

namespace dero::service {

struct RemoteReply {
    int status = 0;
    std::string body;
    std::string session;  // the id of the reply's Pragma header
};

// One remote call over HTTP: GET with the arguments as path segments, or
// POST with `body` when one is given. `url` is http://host[:port]. Throws
// std::runtime_error when the server cannot be reached.
RemoteReply call_remote(const std::string& url, const std::string& method,
                        const std::vector<std::string>& args, const std::string& body,
                        const std::string& session);

}  // namespace dero::service
