/*
 * Turns a JSON document into calls on EnvelopeReader, which fills the root object and then reports
 * through found() whether there was one. From text, Boost.JSON's basic_parser drives TextEvents,
 * which forwards each event in document order and joins values that arrive in pieces. From an
 * already parsed boost::json::value, walk sends the same calls by recursion. Numbers reach the
 * reader as text either way. Only the text path checks max_bytes and gives the parser a depth
 * limit.
 */
#include "transfer/json_reader.hpp"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value.hpp>
#include <charconv>
#include <string>

#include "transfer/envelope_reader.hpp"

namespace dero::transfer {
namespace {

// Feeds the events of Boost.JSON's parser to the envelope reader, joining
// strings and numbers that arrive in parts.
class TextEvents {
  public:
    // The parser's handler must declare these limits. The largest size_t turns each one off, so
    // the max_bytes check in read_json is the only bound on a string, key, object or array.
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);

    explicit TextEvents(EnvelopeReader& reader) : reader_(reader) {}

    using ec_t = boost::json::error_code;
    using sv = boost::json::string_view;

    bool on_document_begin(ec_t&) { return true; }
    bool on_document_end(ec_t&) { return true; }
    bool on_array_begin(ec_t&) {
        reader_.begin_array();
        return true;
    }
    bool on_array_end(std::size_t, ec_t&) {
        reader_.end_array();
        return true;
    }
    bool on_object_begin(ec_t&) {
        reader_.begin_object();
        return true;
    }
    bool on_object_end(std::size_t, ec_t&) {
        reader_.end_object();
        return true;
    }
    // Every piece before the last collects in part_. Keys, strings and numbers share this buffer
    // because one value ends before the next one starts, and each final event clears it.
    bool on_string_part(sv s, std::size_t, ec_t&) {
        part_.append(s.data(), s.size());
        return true;
    }
    // whole() may return a view into part_, so part_ is cleared only after the reader has used
    // that view.
    bool on_string(sv s, std::size_t, ec_t&) {
        reader_.string(whole(s));
        part_.clear();
        return true;
    }
    bool on_key_part(sv s, std::size_t, ec_t&) {
        part_.append(s.data(), s.size());
        return true;
    }
    bool on_key(sv s, std::size_t, ec_t&) {
        reader_.key(whole(s));
        part_.clear();
        return true;
    }
    bool on_number_part(sv s, ec_t&) {
        part_.append(s.data(), s.size());
        return true;
    }
    // The reader gets the number's text, not the converted value, so 1.50 is never turned into
    // 1.5.
    bool on_int64(std::int64_t, sv s, ec_t&) { return on_number(s); }
    bool on_uint64(std::uint64_t, sv s, ec_t&) { return on_number(s); }
    bool on_double(double, sv s, ec_t&) { return on_number(s); }
    bool on_bool(bool b, ec_t&) {
        reader_.boolean(b);
        return true;
    }
    bool on_null(ec_t&) {
        reader_.null();
        return true;
    }
    bool on_comment_part(sv, ec_t&) { return true; }
    bool on_comment(sv, ec_t&) { return true; }

  private:
    bool on_number(sv s) {
        reader_.number(whole(s));
        part_.clear();
        return true;
    }
    // With no earlier pieces, the result views the parser's own buffer and nothing is copied.
    // Otherwise the last piece is appended: pieces "ab" then "cd" give part_ "abcd".
    std::string_view whole(sv last) {
        if (part_.empty()) {
            return {last.data(), last.size()};
        }
        part_.append(last.data(), last.size());
        return part_;
    }

    EnvelopeReader& reader_;
    std::string part_;
};

// Replays a parsed value as the same reader calls the text parser makes, with object members in
// their stored order. No size or depth limit is checked on this path.
void walk(const boost::json::value& v, EnvelopeReader& reader) {
    // Holds the longest output below: 20 characters for a 64-bit integer, and 24 for a
    // shortest-form double such as -1.7976931348623157e+308.
    char digits[32];
    switch (v.kind()) {
        case boost::json::kind::object:
            reader.begin_object();
            for (const auto& member : v.get_object()) {
                reader.key({member.key().data(), member.key().size()});
                walk(member.value(), reader);
            }
            reader.end_object();
            return;
        case boost::json::kind::array:
            reader.begin_array();
            for (const auto& element : v.get_array()) {
                walk(element, reader);
            }
            reader.end_array();
            return;
        case boost::json::kind::string:
            reader.string({v.get_string().data(), v.get_string().size()});
            return;
        case boost::json::kind::int64: {
            const auto end = std::to_chars(digits, digits + sizeof digits, v.get_int64()).ptr;
            reader.number({digits, static_cast<std::size_t>(end - digits)});
            return;
        }
        case boost::json::kind::uint64: {
            const auto end = std::to_chars(digits, digits + sizeof digits, v.get_uint64()).ptr;
            reader.number({digits, static_cast<std::size_t>(end - digits)});
            return;
        }
        case boost::json::kind::double_: {
            const auto end = std::to_chars(digits, digits + sizeof digits, v.get_double()).ptr;
            reader.number({digits, static_cast<std::size_t>(end - digits)});
            return;
        }
        case boost::json::kind::bool_:
            reader.boolean(v.get_bool());
            return;
        case boost::json::kind::null:
            reader.null();
            return;
    }
}

}  // namespace

bool read_json(std::string_view text, const ClassInfo& root_class, void* root,
               const ReadOptions& options) {
    // Checked before any parsing, so an oversized text fails as Limit at "$" even when it is not
    // JSON.
    if (text.size() > options.max_bytes) {
        throw ReadError(ReadError::Kind::Limit,
                        "document of " + std::to_string(text.size()) + " bytes exceeds " +
                            std::to_string(options.max_bytes) + " bytes",
                        "$");
    }
    EnvelopeReader reader(root_class, root, options);
    boost::json::parse_options parse_options;
    // One level beyond max_depth still passes the parser (65 levels with the default 64). Deeper
    // documents fail at the parser, as Syntax.
    parse_options.max_depth = options.max_depth + 1;  // the reader reports it, with its path
    boost::json::basic_parser<TextEvents> parser(parse_options, reader);
    boost::json::error_code ec;
    // more=false marks the text as the complete input. Parsing stops after one document and
    // returns the number of bytes consumed.
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    if (ec) {
        throw ReadError(ReadError::Kind::Syntax, "invalid JSON (" + ec.message() + ")",
                        reader.path());
    }
    // For example, "{}{}" uses 2 of its 4 bytes and fails here.
    if (used != text.size()) {
        throw ReadError(ReadError::Kind::Syntax, "text after the end of the document",
                        reader.path());
    }
    return reader.found();
}

bool read_json(const boost::json::value& value, const ClassInfo& root_class, void* root,
               const ReadOptions& options) {
    EnvelopeReader reader(root_class, root, options);
    walk(value, reader);
    return reader.found();
}

}  // namespace dero::transfer
