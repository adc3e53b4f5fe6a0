/*
 * Adds the "call" subcommand, which sends one remote method call over HTTP through
 * service::call_remote and prints the reply body on standard output. The parsed options live in a
 * shared object, so the callback can still read them after CLI parsing ends. The exit status is 1
 * for a reply that is not 200 and 2 for any other runtime error.
 */
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "service/rpc_client.hpp"

namespace dero::app {

void add_call_command(CLI::App& app) {
    struct Options {
        std::string url = "http://127.0.0.1:211";
        std::string method;
        std::vector<std::string> args;
        std::string body;
        std::string session;
    };
    // The options are bound by reference to CLI members, so they must outlive this function until
    // the callback runs.
    auto options = std::make_shared<Options>();
    auto* call = app.add_subcommand(
        "call", "Call a remote method over HTTP and print the reply (arguments go in the path)");
    call->add_option("--url", options->url, "Server address")->capture_default_str();
    call->add_option("--body", options->body,
                     "Send this text as the request body (POST): a JSON value or "
                     "{\"_parameters\":[...]} for the arguments after the path ones");
    call->add_option("--session", options->session, "Session id to send (Pragma dssession)");
    call->add_option("method", options->method, "Remote method, for example EchoString")
        ->required();
    call->add_option("args", options->args, "Arguments, in order");
    call->callback([options] {
        try {
            auto reply = service::call_remote(options->url, options->method, options->args,
                                              options->body, options->session);
            std::cout << reply.body << "\n";
            // The session goes to standard error, so standard output carries only the reply body.
            if (!reply.session.empty())
                std::cerr << "session: " << reply.session << "\n";
            if (reply.status != 200)
                throw CLI::RuntimeError(1);
        } catch (const std::runtime_error& e) {
            // CLI::RuntimeError is itself a std::runtime_error, so it is rethrown here to keep
            // status 1 from becoming 2.
            if (dynamic_cast<const CLI::RuntimeError*>(&e))
                throw;
            std::cerr << "dero-mobile call: " << e.what() << "\n";
            throw CLI::RuntimeError(2);
        }
    });
}

}  // namespace dero::app
