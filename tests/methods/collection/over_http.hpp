#pragma once

// Methods bound into the real method table behind the HTTP service, on a
// fresh demo database (see ListDatabase), and what the tests read from
// their replies.

#include <functional>
#include <optional>
#include <string>

#include <boost/json.hpp>

#include "methods/lists/list_fixture.hpp"
#include "support/in_process_server.hpp"
#include "support/net_client.hpp"

namespace dero::methods::test {

inline const std::string kBase = "/datasnap/rest/TServerMethods1/";

class OverHttp : public lists::test::ListDatabase {
  protected:
    using Bind = std::function<void(server::rpc::MethodTable&)>;

    // Starts the server; call it once the test's rows are in place.
    void serve(const Bind& bind) { server_.emplace(bind, context()); }

    ::dero::test::HttpResponse get(const std::string& path) {
        ::dero::test::HttpClient client(server_->http_port());
        return client.get(kBase + path);
    }
    ::dero::test::HttpResponse post(const std::string& method, const std::string& body) {
        ::dero::test::HttpClient client(server_->http_port());
        return client.request("POST", kBase + method, body);
    }

    // The single result of a reply that must succeed.
    boost::json::value result(const ::dero::test::HttpResponse& r) {
        EXPECT_EQ(r.status, 200) << r.body;
        if (r.status != 200)
            return nullptr;
        return boost::json::parse(r.body).at("result").at(0);
    }

    // The "fields" of every object of a list reply (empty for null).
    std::vector<boost::json::object> objects(const ::dero::test::HttpResponse& r) {
        const boost::json::value list = result(r);
        std::vector<boost::json::object> found;
        if (list.is_null())
            return found;
        const auto& fields = list.at("fields").as_object();
        for (const auto& element : fields.begin()->value().as_array())
            found.push_back(element.at("fields").as_object());
        return found;
    }

    // One text member of every object of a list reply.
    std::vector<std::string> texts(const ::dero::test::HttpResponse& r, const char* member) {
        std::vector<std::string> found;
        for (const auto& object : objects(r))
            found.emplace_back(object.at(member).as_string());
        return found;
    }

    std::optional<::dero::test::InProcessServer> server_;
};

}  // namespace dero::methods::test
