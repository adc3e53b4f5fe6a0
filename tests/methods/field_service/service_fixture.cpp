/*
 * Starts an in-process HTTP server with the field service methods bound to the fixture's context.
 * It gives tests GET and POST helpers that prefix the REST base path and open a new client for
 * each request, and a helper that unwraps the first result value.
 */
#include "methods/field_service/service_fixture.hpp"

#include <gtest/gtest.h>

#include "methods/field_service/field_service.hpp"

namespace dero::methods::field_service::test {

namespace {
const std::string kBase = "/datasnap/rest/TServerMethods1/";
}

FieldServiceOverHttp::FieldServiceOverHttp() {
    server_.emplace(bind_field_service_methods, context());
}

::dero::test::HttpResponse FieldServiceOverHttp::get(const std::string& path) {
    ::dero::test::HttpClient client(server_->http_port());
    return client.get(kBase + path);
}

::dero::test::HttpResponse FieldServiceOverHttp::post(const std::string& method,
                                                      const std::string& body) {
    ::dero::test::HttpClient client(server_->http_port());
    return client.request("POST", kBase + method, body);
}

boost::json::value FieldServiceOverHttp::result_of(const ::dero::test::HttpResponse& reply) {
    EXPECT_EQ(reply.status, 200) << reply.body;
    // A non-200 reply yields JSON null, so a caller that compares with true or false sees a
    // mismatch instead of a parse error.
    if (reply.status != 200)
        return nullptr;
    // Element 0 of the "result" array; at() throws if the key or element is absent, which fails
    // the test.
    return boost::json::parse(reply.body).at("result").at(0);
}

}  // namespace dero::methods::field_service::test
