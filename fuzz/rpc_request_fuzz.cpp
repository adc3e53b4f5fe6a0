// Feeds arbitrary requests to the decoding both transports share: REST
// addressing (verb, target, body) and framed JSON calls. Anything may be
// refused with a dero::Error; nothing may crash, hang or leak. What decodes is
// encoded back as a reply, as the server would.
//
// Input: one selector byte, then for REST "verb\ntarget\nbody", for TCP the
// frame's text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/error_kind.hpp"
#include "server/rpc/codec.hpp"
#include "server/rpc/method_table.hpp"

namespace {

using namespace dero::server::rpc;

const MethodTable& table() {
    static const MethodTable t = remote_interface();
    return t;
}

void rest(std::string_view input) {
    const auto first = input.find('\n');
    if (first == std::string_view::npos)
        return;
    const auto verb = input.substr(0, first);
    input.remove_prefix(first + 1);
    const auto second = input.find('\n');
    const auto target = input.substr(0, second);
    const std::string body(second == std::string_view::npos ? std::string_view{}
                                                            : input.substr(second + 1));
    auto parsed = parse_rest_target(target);
    if (!parsed)
        return;
    const Method& method = resolve_rest_method(table(), verb, *parsed);
    Arguments args = decode_rest_arguments(method, parsed->segments, body);
    (void)encode_result(args, Value{});
}

void tcp(std::string_view input) {
    JsonCall call = parse_json_call(input);
    const Method& method = resolve_method(table(), call.method);
    Arguments args = decode_json_arguments(method, call.values);
    (void)encode_result(args, Value{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        if (data[0] & 1)
            tcp(input);
        else
            rest(input);
    } catch (const dero::Error&) {
        // A refusal is the expected answer to most inputs.
    }
    return 0;
}
