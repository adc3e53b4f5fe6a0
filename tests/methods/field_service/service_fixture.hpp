#pragma once

// The field service methods behind the real HTTP service, on the order
// tests' demo database (procedure calls watched, sequences settable).

#include <boost/json.hpp>
#include <optional>
#include <string>

#include "methods/orders/order_fixture.hpp"
#include "support/in_process_server.hpp"
#include "support/net_client.hpp"

namespace dero::methods::field_service::test {

class FieldServiceOverHttp : public orders::test::OrderDatabase {
  protected:
    FieldServiceOverHttp();

    void run(const std::string& sql, const db::Binds& binds = {}) { db().execute(sql, binds); }

    // GET /datasnap/rest/TServerMethods1/<path> on one session of its own.
    ::dero::test::HttpResponse get(const std::string& path);
    // POST of `body` to the method.
    ::dero::test::HttpResponse post(const std::string& method, const std::string& body);
    // The first value of a 200 reply's result.
    boost::json::value result_of(const ::dero::test::HttpResponse& reply);

    std::optional<::dero::test::InProcessServer> server_;
};

}  // namespace dero::methods::field_service::test
