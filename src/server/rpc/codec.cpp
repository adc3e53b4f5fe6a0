/*
 * Turns incoming call text into typed Arguments, and values into JSON reply text. REST requests go
 * through parse_rest_target, resolve_rest_method and decode_rest_arguments, which fills inputs
 * first from path segments and then from the body; TCP requests go through parse_json_call,
 * resolve_method and decode_json_arguments. Each decoded value is converted by from_text or
 * from_json for its wire type and then passed through checked, which refuses NUL and invalid UTF-8
 * in any text it holds. encode_result and encode_error assemble reply strings by hand around
 * Boost.JSON serialization.
 */
#include "server/rpc/codec.hpp"

#include <charconv>
#include <limits>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "regional/ansi.hpp"

namespace dero::server::rpc {

namespace json = boost::json;

namespace {

// Compared case-insensitively with the class segment of REST paths and the class prefix of TCP
// call keys.
constexpr std::string_view kClassName = "tservermethods1";

// Byte-by-byte comparison through std::tolower, so "TRUE" and "True" both equal "true"; different
// lengths never match.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Either case is accepted; -1 lets the caller reject a non-hex byte.
int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must lie inside the string: for "%4" the test i + 2 < size fails, so the
        // escape is refused instead of read past the end; "%41" gives 4 * 16 + 1 = 65.
        int hi = i + 2 < s.size() ? hex_value(s[i + 1]) : -1;
        int lo = i + 2 < s.size() ? hex_value(s[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            throw Error(ErrorKind::BadArgument, "Escape percentual malformado no caminho");
        // The decoded byte may be NUL or part of invalid UTF-8; segments are refused for that
        // later by checked.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Empty parts are kept: "a//b" gives "a", "", "b", a leading or trailing separator gives an empty
// first or last part, and an empty input gives one empty part.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        auto pos = s.find(sep, start);
        parts.push_back(s.substr(start, pos - start));
        if (pos == std::string_view::npos)
            break;
        start = pos + 1;
    }
    return parts;
}

std::string describe(const Method& m, const Parameter& p) {
    return "O parâmetro " + p.name + " de " + m.name;
}

Error bad(const std::string& message) {
    return Error(ErrorKind::BadArgument, message);
}

// What makes a text unfit to be an argument, or nullptr: every text a method
// sees is UTF-8 without NUL, so it can go into a reply, a log line or a
// statement as it is.
const char* text_fault(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return " contém um caractere NUL";
    if (!regional::is_utf8(text))
        return " não é um texto UTF-8 válido";
    return nullptr;
}

// Recurses through arrays and objects, checking object keys as well as values, and returns the
// first fault found; numbers, booleans and null have none.
const char* json_text_fault(const json::value& v) {
    switch (v.kind()) {
        case json::kind::string:
            return text_fault(v.get_string());
        case json::kind::array:
            for (const auto& e : v.get_array())
                if (const char* fault = json_text_fault(e))
                    return fault;
            return nullptr;
        case json::kind::object:
            for (const auto& e : v.get_object()) {
                if (const char* fault = text_fault(e.key()))
                    return fault;
                if (const char* fault = json_text_fault(e.value()))
                    return fault;
            }
            return nullptr;
        default:
            return nullptr;
    }
}

// Refuses, naming the parameter, a decoded value whose text (or a text inside
// it) is not fit to be an argument.
Value checked(const Method& m, const Parameter& p, Value v) {
    // Only the string and JSON alternatives carry text; every other value passes through
    // unchanged.
    const char* fault = nullptr;
    if (const auto* s = std::get_if<std::string>(&v))
        fault = text_fault(*s);
    else if (const auto* j = std::get_if<json::value>(&v))
        fault = json_text_fault(*j);
    if (fault)
        throw bad(describe(m, p) + fault);
    return v;
}

// Request texts are parsed with invalid UTF-8 let through, so that the
// argument that holds it is named by the check above.
json::value parse_request_json(std::string_view text, boost::system::error_code& ec) {
    json::parse_options options;
    options.allow_invalid_utf8 = true;
    return json::parse(text, ec, {}, options);
}

// One leading '+' is stripped because from_chars refuses it, but "+" alone and "++5" fail;
// trailing bytes or a value outside T also fail. With T = int32, "2147483648" is refused although
// it fits int64.
template <typename T>
std::optional<T> parse_int(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

// Case-insensitive: "TRUE" and "False" are accepted, "1", "0" and "yes" are not.
std::optional<bool> parse_bool(std::string_view text) {
    if (iequals(text, "true"))
        return true;
    if (iequals(text, "false"))
        return false;
    return std::nullopt;
}

// A value given as text (a path segment or a bare body).
Value from_text(const Method& m, const Parameter& p, std::string_view text, bool in_path) {
    switch (p.type) {
        case WireType::String:
            return std::string(text);
        case WireType::Integer:
            // The range is enforced by parsing as int32, but the value is stored as int64, the one
            // alternative Arguments::integer reads.
            if (auto v = parse_int<std::int32_t>(text))
                return std::int64_t{*v};
            throw bad(describe(m, p) + " deve ser um número inteiro; recebido '" +
                      std::string(text) + "'");
        case WireType::Int64:
            if (auto v = parse_int<std::int64_t>(text))
                return *v;
            throw bad(describe(m, p) + " deve ser um número inteiro de 64 bits; recebido '" +
                      std::string(text) + "'");
        case WireType::Boolean:
            if (auto v = parse_bool(text))
                return *v;
            throw bad(describe(m, p) + " deve ser true ou false; recebido '" + std::string(text) +
                      "'");
        case WireType::Json: {
            boost::system::error_code ec;
            auto v = parse_request_json(text, ec);
            if (ec)
                throw bad(describe(m, p) + " não é um JSON válido");
            // In a path segment only JSON scalars are allowed: "5" or "\"x\"" parse, while "{}" or
            // "[1]" are refused.
            if (in_path && (v.is_object() || v.is_array()))
                throw bad(describe(m, p) + ": objetos e arrays não podem ir no caminho");
            return v;
        }
        default:
            break;
    }
    // Reached for Stream and any other type without a text form, so no client can fill such a
    // parameter.
    throw bad(describe(m, p) + " não pode ser enviado por um cliente");
}

// A value given as JSON (an element of _parameters or of a TCP request).
Value from_json(const Method& m, const Parameter& p, const json::value& v) {
    switch (p.type) {
        case WireType::String:
            if (v.is_string())
                return std::string(v.get_string());
            // A number or boolean is taken as its JSON spelling: 12 becomes "12", true becomes
            // "true".
            if (v.is_number() || v.is_bool())
                return json::serialize(v);
            throw bad(describe(m, p) + " deve ser um texto");
        case WireType::Integer:
        case WireType::Int64: {
            // A quoted number goes through the text parser, so "+7" is accepted and an Integer is
            // range-checked there.
            if (v.is_string())
                return from_text(m, p, v.get_string(), false);
            std::int64_t n = 0;
            if (v.is_int64()) {
                n = v.get_int64();
            } else if (v.is_uint64() &&
                       v.get_uint64() <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
                n = static_cast<std::int64_t>(v.get_uint64());
            } else {
                throw bad(describe(m, p) + " deve ser um número inteiro");
            }
            // Integer must also fit int32: 3000000000 passes the int64 step but is refused here.
            if (p.type == WireType::Integer && (n < std::numeric_limits<std::int32_t>::min() ||
                                                n > std::numeric_limits<std::int32_t>::max()))
                throw bad(describe(m, p) + " está fora da faixa de um número inteiro");
            return n;
        }
        case WireType::Boolean:
            if (v.is_bool())
                return v.get_bool();
            if (v.is_string())
                return from_text(m, p, v.get_string(), false);
            throw bad(describe(m, p) + " deve ser true ou false");
        case WireType::Json:
            return v;
        default:
            break;
    }
    throw bad(describe(m, p) + " não pode ser enviado por um cliente");
}

// Pointers into m.parameters, so index_of can map an input back to its slot.
std::vector<const Parameter*> inputs_of(const Method& m) {
    std::vector<const Parameter*> inputs;
    for (auto& p : m.parameters)
        if (p.takes_input())
            inputs.push_back(&p);
    return inputs;
}

// Pointer difference gives the declaration index; Arguments is indexed over all parameters, while
// inputs skip Out ones.
std::size_t index_of(const Method& m, const Parameter* p) {
    return static_cast<std::size_t>(p - m.parameters.data());
}

// How many of `inputs` from `first` on must be given: up to the last In one.
std::size_t required_from(const std::vector<const Parameter*>& inputs, std::size_t first) {
    // Counts up to the last In input: for directions In, Var, In, Var from first 0 the result is
    // 3, so a Var before the last In must still be given and only trailing Vars are optional.
    std::size_t needed = 0;
    for (std::size_t i = first; i < inputs.size(); ++i)
        if (inputs[i]->direction == Direction::In)
            needed = i - first + 1;
    return needed;
}

// Callers pass bounds that include path segments, so REST messages count them along with body
// values.
void check_count(const Method& m, std::size_t given, std::size_t required, std::size_t allowed) {
    if (given < required)
        throw bad(m.name + " espera " + std::to_string(required) + " argumento(s); recebidos " +
                  std::to_string(given));
    if (given > allowed)
        throw bad(m.name + " aceita no máximo " + std::to_string(allowed) +
                  " argumento(s); recebidos " + std::to_string(given));
}

// Only an object whose sole member is "_parameters" holding an array matches;
// {"_parameters":[1],"x":0} does not and falls through to the single-value reading.
const json::array* parameters_form(const json::value& v) {
    if (!v.is_object())
        return nullptr;
    const auto& o = v.get_object();
    if (o.size() != 1)
        return nullptr;
    auto it = o.find("_parameters");
    if (it == o.end() || !it->value().is_array())
        return nullptr;
    return &it->value().get_array();
}

// Only space, tab, CR and LF count as blank; an empty string is blank.
bool blank(std::string_view s) {
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// When the slot holds another alternative, the type's zero spelling is written instead, so a
// handler that set nothing still yields well-formed JSON.
void append_json(std::string& out, WireType type, const Value& v) {
    switch (type) {
        case WireType::String:
            if (auto* s = std::get_if<std::string>(&v)) {
                out += json::serialize(json::string_view(*s));
                return;
            }
            out += "\"\"";
            return;
        case WireType::Integer:
        case WireType::Int64:
            if (auto* n = std::get_if<std::int64_t>(&v)) {
                out += std::to_string(*n);
                return;
            }
            out += "0";
            return;
        case WireType::Boolean: {
            auto* b = std::get_if<bool>(&v);
            out += (b && *b) ? "true" : "false";
            return;
        }
        case WireType::Json:
            if (auto* j = std::get_if<json::value>(&v)) {
                out += json::serialize(*j);
                return;
            }
            // The JsonText's text is appended as is, with no parsing or serializing.
            if (auto* text = std::get_if<JsonText>(&v)) {
                out += text->text;
                return;
            }
            out += "null";
            return;
        // Each byte is written with std::to_string, comma-separated inside brackets; a slot
        // without Bytes gives [].
        case WireType::Stream: {
            out += '[';
            if (auto* bytes = std::get_if<Bytes>(&v)) {
                bool first = true;
                for (auto b : *bytes) {
                    if (!first)
                        out += ',';
                    first = false;
                    out += std::to_string(b);
                }
            }
            out += ']';
            return;
        }
        default:
            out += "null";
    }
}

}  // namespace

std::optional<RestTarget> parse_rest_target(std::string_view target) {
    RestTarget result;
    auto query_at = target.find('?');
    if (query_at != std::string_view::npos) {
        // Only a json=true pair, both sides case-insensitive, sets stream_as_json; other pairs are
        // ignored and the query is not percent-decoded.
        for (auto pair : split(target.substr(query_at + 1), '&')) {
            auto eq = pair.find('=');
            if (eq != std::string_view::npos && iequals(pair.substr(0, eq), "json") &&
                iequals(pair.substr(eq + 1), "true"))
                result.stream_as_json = true;
        }
        target = target.substr(0, query_at);
    }
    auto parts = split(target, '/');
    // "", "datasnap", "rest", "TServerMethods1", "<Method>", segments...
    if (parts.size() < 5 || !parts[0].empty() || !iequals(parts[1], "datasnap") ||
        !iequals(parts[2], "rest") || !iequals(parts[3], kClassName))
        return std::nullopt;
    // "/datasnap/rest/TServerMethods1" has only four parts and is outside the namespace; with a
    // trailing slash there are five, and the empty method is left for resolve_rest_method to
    // refuse as NotFound.
    result.method = percent_decode(parts[4]);
    // Quotes are stripped after decoding, so %22Name%22 marks the name as quoted; a lone quote
    // character stays as it is.
    if (result.method.size() >= 2 && result.method.front() == '"' && result.method.back() == '"') {
        result.quoted = true;
        result.method = result.method.substr(1, result.method.size() - 2);
    }
    // A single trailing slash closes the path; it adds no empty value.
    std::size_t end = parts.size();
    // For .../Echo/a/ the parts end "Echo", "a", "" and give one segment; .../Echo/a// gives "a"
    // and ""; .../Echo/ gives none.
    if (end > 5 && parts.back().empty())
        --end;
    for (std::size_t i = 5; i < end; ++i)
        result.segments.push_back(percent_decode(parts[i]));
    return result;
}

// Internal handlers are refused before the lookup, and a method that exists is still refused when
// one of its parameters cannot travel.
const Method& resolve_method(const MethodTable& table, std::string_view name) {
    if (is_internal_handler(name))
        throw Error(ErrorKind::NotFound, std::string(name) +
                                             " não pode ser chamado: não faz parte da interface "
                                             "remota");
    const Method* m = table.find(name);
    if (!m)
        throw Error(ErrorKind::NotFound, "Método " + std::string(name) + " não encontrado");
    if (auto* p = m->untransportable())
        throw bad(m->name + " não pode ser chamado remotamente: o parâmetro " + p->name +
                  " é uma conexão de banco de dados do servidor");
    return *m;
}

// Verbs are compared case-sensitively, so "get" is unsupported. For POST to .../Order, updateOrder
// is called when the table has it, otherwise Order; both go through resolve_method and its
// refusals.
const Method& resolve_rest_method(const MethodTable& table, std::string_view verb,
                                  const RestTarget& target) {
    if (target.method.empty())
        throw Error(ErrorKind::NotFound, "Nenhum método indicado no caminho");
    if (target.quoted || verb == "GET")
        return resolve_method(table, target.method);
    std::string_view prefix;
    if (verb == "POST") {
        prefix = "update";
    } else if (verb == "PUT") {
        prefix = "accept";
    } else if (verb == "DELETE") {
        prefix = "cancel";
    } else {
        throw bad("Verbo HTTP não suportado: " + std::string(verb));
    }
    if (table.find(std::string(prefix) + target.method))
        return resolve_method(table, std::string(prefix) + target.method);
    return resolve_method(table, target.method);
}

Arguments decode_rest_arguments(const Method& method, const std::vector<std::string>& segments,
                                std::string_view body) {
    Arguments args(method);
    auto inputs = inputs_of(method);
    // Segments fill inputs positionally from the first, so a segment can fill a Var input as well
    // as an In one.
    if (segments.size() > inputs.size())
        throw bad(method.name + " aceita no máximo " + std::to_string(inputs.size()) +
                  " argumento(s); recebidos " + std::to_string(segments.size()));
    for (std::size_t i = 0; i < segments.size(); ++i)
        args.set(index_of(method, inputs[i]),
                 checked(method, *inputs[i], from_text(method, *inputs[i], segments[i], true)));

    // Example: inputs In, In, Var with one segment give first 1, required 1 and allowed 2.
    const std::size_t first = segments.size();
    const std::size_t required = required_from(inputs, first);
    const std::size_t allowed = inputs.size() - first;
    // Without a body, or with only whitespace when nothing more is accepted, the segments alone
    // must cover the required inputs.
    if (body.empty() || (allowed == 0 && blank(body))) {
        check_count(method, first, first + required, first + allowed);
        return args;
    }
    if (allowed == 0)
        throw bad(method.name + " aceita no máximo " + std::to_string(first) +
                  " argumento(s); o corpo seria mais um");

    // The parse error is kept rather than thrown: a body that is not JSON may still be read below
    // as one bare value.
    boost::system::error_code ec;
    auto parsed = parse_request_json(body, ec);
    // A _parameters list continues after the segments: element i fills input first + i.
    if (const json::array* list = ec ? nullptr : parameters_form(parsed)) {
        check_count(method, first + list->size(), first + required, first + allowed);
        for (std::size_t i = 0; i < list->size(); ++i) {
            const auto* p = inputs[first + i];
            args.set(index_of(method, p), checked(method, *p, from_json(method, *p, (*list)[i])));
        }
        return args;
    }
    // Outside the _parameters form the body is a single value, which cannot cover two required
    // inputs; with 0 or 1 required it fills input first, which exists because allowed is above
    // zero.
    if (required > 1)
        throw bad(method.name + " espera {\"_parameters\":[...]} com " + std::to_string(required) +
                  " valores no corpo");

    // The body is the one value left.
    const auto* p = inputs[first];
    Value v;
    if (p->type == WireType::String) {
        // A JSON string body is unquoted, so "\"abc\"" gives abc, while any other body is kept
        // verbatim: 42 becomes the text "42".
        v = !ec && parsed.is_string() ? std::string(parsed.get_string()) : std::string(body);
    } else if (p->type == WireType::Json) {
        if (ec)
            throw bad(describe(method, *p) + " não é um JSON válido");
        v = std::move(parsed);
    } else if (!ec) {
        v = from_json(method, *p, parsed);
    } else {
        v = from_text(method, *p, body, false);
    }
    args.set(index_of(method, p), checked(method, *p, std::move(v)));
    return args;
}

// The outer object must hold only execute, and execute only one Class.Method key; the class
// matches case-insensitively and only the first dot splits, so "TServerMethods1.a.b" names method
// "a.b".
JsonCall parse_json_call(std::string_view text) {
    boost::system::error_code ec;
    auto v = parse_request_json(text, ec);
    if (ec)
        throw bad("A requisição não é um JSON válido");
    const json::object* outer = v.if_object();
    const json::value* execute = outer ? outer->if_contains("execute") : nullptr;
    const json::object* call = execute ? execute->if_object() : nullptr;
    if (!call || call->size() != 1 || outer->size() != 1)
        throw bad("Esperado {\"execute\":{\"TServerMethods1.<Método>\":[...]}}");
    const auto& entry = *call->begin();
    std::string_view key = entry.key();
    auto dot = key.find('.');
    if (dot == std::string_view::npos || !iequals(key.substr(0, dot), kClassName))
        throw Error(ErrorKind::NotFound, "Classe desconhecida em '" + std::string(key) + "'");
    if (!entry.value().is_array())
        throw bad("Os argumentos devem ser um array JSON");
    return JsonCall{std::string(key.substr(dot + 1)), entry.value().get_array()};
}

Arguments decode_json_arguments(const Method& method, const json::array& values) {
    Arguments args(method);
    auto inputs = inputs_of(method);
    // Values fill inputs in order from the first: with inputs In, Var, Var, one to three values
    // are accepted.
    check_count(method, values.size(), required_from(inputs, 0), inputs.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        args.set(index_of(method, inputs[i]),
                 checked(method, *inputs[i], from_json(method, *inputs[i], values[i])));
    return args;
}

std::string encode_result(const Arguments& args, const Value& result) {
    const Method& m = args.method();
    std::string out;
    if (const auto* text = std::get_if<JsonText>(&result))
        out.reserve(text->text.size() + 16);
    out += "{\"result\":[";
    bool first = true;
    // Parameters are walked in declaration order but only returned ones are written, then the
    // return value unless the method has none. Example: In a and Out b = 7 returning true give
    // {"result":[7,true]}; a method with neither gives {"result":[]}.
    for (std::size_t i = 0; i < m.parameters.size(); ++i) {
        if (!m.parameters[i].returned())
            continue;
        if (!first)
            out += ',';
        first = false;
        append_json(out, m.parameters[i].type, args[i]);
    }
    if (m.result != WireType::None) {
        if (!first)
            out += ',';
        append_json(out, m.result, result);
    }
    out += "]}";
    return out;
}

std::string encode_error(std::string_view message) {
    // A message may quote what a client sent; a byte that is not UTF-8 is
    // written as U+FFFD so that the reply stays JSON.
    std::string text;
    if (!regional::is_utf8(message)) {
        text.reserve(message.size());
        for (std::size_t pos = 0; pos < message.size();) {
            char32_t cp = 0;
            regional::append_utf8(text, regional::next_code_point(message, pos, cp) ? cp : 0xFFFD);
        }
        message = text;
    }
    // Serializing through Boost.JSON escapes quotes, backslashes and control characters, so the
    // message becomes a valid JSON string.
    return "{\"error\":" + json::serialize(json::string_view(message.data(), message.size())) + "}";
}

}  // namespace dero::server::rpc
