/*
 * Turns textual method declarations into Method rows that MethodTable owns through unique_ptr and
 * indexes by lower-cased name. declare parses each row, gives it the next dense id and stores it
 * only after every check passes. bind then attaches a handler only when the name matches exactly,
 * while find ignores case.
 */
#include "server/rpc/method_table.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace dero::server::rpc {

namespace {

// Returns a narrower view of the caller's characters. The unsigned char cast keeps std::isspace
// defined for bytes above 127.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Trims before each word, so runs of blanks give no empty words: "  out Size int64" gives out,
// Size and int64, and a blank string gives none.
std::vector<std::string_view> split_words(std::string_view s) {
    std::vector<std::string_view> words;
    while (true) {
        s = trim(s);
        if (s.empty())
            break;
        auto end = s.find_first_of(" \t");
        words.push_back(s.substr(0, end));
        if (end == std::string_view::npos)
            break;
        s.remove_prefix(end);
    }
    return words;
}

// The match is exact and case-sensitive, so "String" is refused with std::invalid_argument.
WireType parse_type(std::string_view name) {
    static const std::pair<std::string_view, WireType> types[] = {
        {"none", WireType::None},       {"string", WireType::String},
        {"integer", WireType::Integer}, {"int64", WireType::Int64},
        {"boolean", WireType::Boolean}, {"json", WireType::Json},
        {"stream", WireType::Stream},   {"connection", WireType::Connection},
    };
    for (auto& [n, t] : types)
        if (n == name)
            return t;
    throw std::invalid_argument("unknown type '" + std::string(name) + "'");
}

}  // namespace

std::string_view wire_type_name(WireType type) {
    switch (type) {
        case WireType::None:
            return "none";
        case WireType::String:
            return "string";
        case WireType::Integer:
            return "integer";
        case WireType::Int64:
            return "int64";
        case WireType::Boolean:
            return "boolean";
        case WireType::Json:
            return "json";
        case WireType::Stream:
            return "stream";
        case WireType::Connection:
            return "connection";
    }
    return "?";
}

std::string to_lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::size_t Method::required_inputs() const {
    return static_cast<std::size_t>(
        std::count_if(parameters.begin(), parameters.end(),
                      [](const Parameter& p) { return p.direction == Direction::In; }));
}

std::size_t Method::optional_inputs() const {
    return static_cast<std::size_t>(
        std::count_if(parameters.begin(), parameters.end(),
                      [](const Parameter& p) { return p.direction == Direction::Var; }));
}

const Parameter* Method::untransportable() const {
    for (auto& p : parameters)
        if (p.type == WireType::Connection)
            return &p;
    return nullptr;
}

Method& MethodTable::declare(std::string name, std::string_view parameters,
                             std::string_view result) {
    auto method = std::make_unique<Method>();
    // Ids follow declaration order and equal the row's index in methods_, so they run densely from
    // 0 and can index per-method arrays such as the one in Metrics.
    method->id = methods_.size();
    method->result = parse_type(trim(result));
    std::string_view rest = parameters;
    // A trailing comma leaves only blanks and ends the loop, but an empty piece between two commas
    // has no words and throws.
    while (!trim(rest).empty()) {
        auto comma = rest.find(',');
        auto words = split_words(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        Parameter p;
        // out or var is recognised only as the first of three words. Two words keep Parameter's
        // initial direction, and any other count throws.
        if (words.size() == 3 && (words[0] == "out" || words[0] == "var")) {
            p.direction = words[0] == "out" ? Direction::Out : Direction::Var;
            words.erase(words.begin());
        }
        if (words.size() != 2)
            throw std::invalid_argument(name + ": malformed parameter list '" +
                                        std::string(parameters) + "'");
        p.name = std::string(words[0]);
        p.type = parse_type(words[1]);
        // Refuses the type none for any parameter and stream for an input; out and var streams
        // pass.
        if (p.type == WireType::None ||
            (p.type == WireType::Stream && p.direction == Direction::In))
            throw std::invalid_argument(name + ": parameter " + p.name + " cannot have that type");
        method->parameters.push_back(std::move(p));
    }
    // The row joins the map and the vector only after every check, so any throw leaves the table
    // unchanged and the unique_ptr frees the row. Duplicates are judged ignoring case, so "Foo"
    // after "foo" throws.
    method->name = std::move(name);
    auto key = to_lower(method->name);
    if (by_lower_name_.contains(key))
        throw std::invalid_argument("method declared twice: " + method->name);
    auto* raw = method.get();
    by_lower_name_.emplace(std::move(key), raw);
    methods_.push_back(std::move(method));
    return *raw;
}

void MethodTable::bind(std::string_view name, Handler handler, Runs runs) {
    auto it = by_lower_name_.find(to_lower(name));
    // The lower-cased lookup finds the row, and the exact comparison then rejects another
    // spelling: binding "echostring" to a row declared "EchoString" throws.
    if (it == by_lower_name_.end() || it->second->name != name)
        throw std::invalid_argument("no such remote method: " + std::string(name));
    it->second->handler = std::move(handler);
    it->second->runs = runs;
}

// This lookup ignores case and lacks bind's exact-case check, so "echostring" finds the EchoString
// row. Unknown names give nullptr.
const Method* MethodTable::find(std::string_view name) const {
    auto it = by_lower_name_.find(to_lower(name));
    return it == by_lower_name_.end() ? nullptr : it->second;
}

bool is_internal_handler(std::string_view name) {
    auto lower = to_lower(name);
    return lower == "dsservermodulecreate" || lower == "fdconnectionafterconnect";
}

}  // namespace dero::server::rpc
