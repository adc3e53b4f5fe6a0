/*
 * Turns a result set into the container that clients receive, and reads such containers back.
 * Encoding runs storage_document, which fixes each column's type once through column_type, then
 * zlib compression, then Base64, then a one-member JSON object; encode_container checks the length
 * of that final text against the reply bound. Decoding runs the same chain backwards: parse the
 * outer object, Base64-decode and inflate each member, check the FDBS version, then read_table
 * rebuilds columns from their DataType names and rows from their Original objects. Date-times
 * travel as compact text and blobs as Base64 in both directions, so the writing helpers and the
 * reading helpers must stay in step.
 */
#include "methods/queries/dataset_container.hpp"

#include <zlib.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cstdio>
#include <span>
#include <stdexcept>

#include "errors/error_kind.hpp"
#include "media/base64.hpp"
#include "methods/shared/utf8.hpp"

namespace dero::methods::queries {

namespace json = boost::json;

namespace {

// Written into every document; decode_container refuses a document whose version is any other
// value, so changing this makes documents written with the old value unreadable.
constexpr std::int64_t kVersion = 15;

// The storage type of a column: its declared or inferred type, else that of
// its first value.
db::Type column_type(const db::ResultSet& rows, std::size_t c) {
    if (rows.columns[c].type != db::Type::Null)
        return rows.columns[c].type;
    // An untyped column takes the type of its first non-null value, e.g. rows holding NULL then 7
    // make it Integer; a column that is all NULL, or has no rows, falls back to Text.
    for (const auto& row : rows.rows)
        if (!row[c].is_null())
            return row[c].type();
    return db::Type::Text;
}

// type_of_name reads these names back, so each name written here must map to the same type there;
// Text and any type not listed are written as WideString.
std::string_view data_type_name(db::Type type) {
    switch (type) {
        case db::Type::Integer:
            return "Int64";
        case db::Type::Number:
            return "Double";
        case db::Type::DateTime:
            return "DateTime";
        case db::Type::Binary:
            return "Blob";
        default:
            return "WideString";
    }
}

// Date-times as "YYYYMMDDTHHMMSS", with ".zzz" when there are milliseconds.
std::string date_time_text(const DateTime& d) {
    char buffer[32];
    // A value with zero milliseconds drops the fraction and gives 15 characters, while one with
    // milliseconds gives 19; parse_date_time accepts both forms.
    if (d.millisecond)
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d.%03d", d.year, d.month,
                      d.day, d.hour, d.minute, d.second, d.millisecond);
    else
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d", d.year, d.month, d.day,
                      d.hour, d.minute, d.second);
    return buffer;
}

// Reads the date_time_text form back: %n records how many characters the six fields used, and
// anything after that must parse as a '.' followed by up to three digits of milliseconds. Missing
// fields, or a result that DateTime::valid rejects, give nullopt.
std::optional<DateTime> parse_date_time(std::string_view text) {
    DateTime d;
    int n = 0;
    // The std::string copy supplies the terminating null that sscanf needs and a string_view may
    // lack.
    const std::string s(text);
    if (std::sscanf(s.c_str(), "%4d%2d%2dT%2d%2d%2d%n", &d.year, &d.month, &d.day, &d.hour,
                    &d.minute, &d.second, &n) != 6)
        return std::nullopt;
    if (static_cast<std::size_t>(n) < s.size() &&
        std::sscanf(s.c_str() + n, ".%3d", &d.millisecond) != 1)
        return std::nullopt;
    if (!d.valid())
        return std::nullopt;
    return d;
}

// Writes one non-null value in its column's storage type: numbers as JSON numbers, date-times as
// compact text, blobs as Base64, and anything else as text. In a Binary column, a value that is
// not a blob falls through to its text form.
json::value stored_value(const db::Value& v, db::Type type) {
    switch (type) {
        case db::Type::Integer:
            return v.as_integer();
        case db::Type::Number:
            return v.as_number();
        case db::Type::DateTime:
            return json::string(date_time_text(v.as_date_time()));
        case db::Type::Binary:
            if (v.type() == db::Type::Binary) {
                const auto& b = v.blob_ref();
                return json::string(media::base64_encode(b));
            }
            [[fallthrough]];
        default:
            return json::string(v.to_text());
    }
}

// Deflates in one call into a buffer of compressBound size, the most zlib can need for that input,
// then trims the buffer to the length compress2 reports. Any failure becomes an Internal
// dero::Error.
std::string compress(std::string_view bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(bytes.data()),
                             static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw Error(ErrorKind::Internal, "Falha ao comprimir o conjunto de dados");
    out.resize(size);
    return out;
}

// Inflates the whole stream in 64 KiB steps and appends whatever each step produced. The loop
// continues while input remains or the last step filled the buffer, because more output may then
// be pending.
std::string inflate_all(const std::vector<std::uint8_t>& bytes) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw std::runtime_error("zlib could not start");
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char buffer[65536];
    int rc;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&z);
            throw std::runtime_error("the dataset is not a zlib stream");
        }
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (rc != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
    // Only a stream that reached its end with no input left over is accepted, so a cut stream and
    // trailing bytes both throw; inflateEnd runs on every path before the throw.
    const bool complete = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!complete)
        throw std::runtime_error("the dataset's zlib stream is cut or followed by other bytes");
    return out;
}

// Every structural error in a document goes through here, so all of those messages share one
// prefix.
[[noreturn]] void malformed(const std::string& what) {
    throw std::runtime_error("the dataset is not a storage document: " + what);
}

// Several integer, decimal and date names collapse into one storage type each, and any unknown
// name reads as Text.
db::Type type_of_name(std::string_view name) {
    if (name == "Int64" || name == "Int32" || name == "Int16" || name == "Byte")
        return db::Type::Integer;
    if (name == "Double" || name == "Currency" || name == "BCD" || name == "FmtBCD" ||
        name == "Single")
        return db::Type::Number;
    if (name == "DateTime" || name == "Date" || name == "Time" || name == "TimeStamp")
        return db::Type::DateTime;
    if (name == "Blob")
        return db::Type::Binary;
    return db::Type::Text;
}

// A JSON null gives a null Value. A value of the wrong JSON kind, a bad date text or bad Base64
// throws through malformed, naming the column. Integer columns need a JSON integer, so 1.0 is
// refused, while Number columns accept any JSON number.
db::Value read_value(const json::value& v, db::Type type, const std::string& column) {
    if (v.is_null())
        return {};
    switch (type) {
        case db::Type::Integer:
            if (v.is_int64())
                return v.as_int64();
            break;
        case db::Type::Number:
            if (v.is_number())
                return v.to_number<double>();
            break;
        case db::Type::DateTime:
            if (v.is_string())
                if (auto d = parse_date_time(v.as_string()))
                    return *d;
            break;
        case db::Type::Binary:
            if (v.is_string())
                if (auto b = media::base64_decode(v.as_string()))
                    return db::Blob(std::move(*b));
            break;
        // Text, and any type not handled above, must be a JSON string; every other case leaves the
        // switch and reaches malformed.
        default:
            if (v.is_string())
                return std::string(v.as_string());
    }
    malformed("value of column " + column + " does not fit its type");
}

// Reads Name, then the columns in list order, then for each row one value per column, looked up by
// name in Original. A column absent from Original reads as NULL, which matches how
// storage_document leaves NULLs out; members of Original that name no column are ignored.
Dataset read_table(const json::value& table) {
    const auto* t = table.if_object();
    if (!t)
        malformed("a table is not an object");
    Dataset out;
    const auto* name = t->if_contains("Name");
    const auto* columns = t->if_contains("ColumnList");
    const auto* rows = t->if_contains("RowList");
    if (!name || !name->is_string() || !columns || !columns->is_array() || !rows ||
        !rows->is_array())
        malformed("a table lacks Name, ColumnList or RowList");
    out.name = std::string(name->as_string());
    for (const auto& c : columns->as_array()) {
        const auto* column = c.if_object();
        const json::value* n = column ? column->if_contains("Name") : nullptr;
        const json::value* dt = column ? column->if_contains("DataType") : nullptr;
        if (!n || !n->is_string() || !dt || !dt->is_string())
            malformed("a column lacks Name or DataType");
        out.rows.columns.push_back({std::string(n->as_string()), type_of_name(dt->as_string())});
    }
    for (const auto& r : rows->as_array()) {
        const auto* row = r.if_object();
        const json::value* original = row ? row->if_contains("Original") : nullptr;
        if (!original || !original->is_object())
            malformed("a row lacks Original");
        std::vector<db::Value> values;
        for (const auto& column : out.rows.columns) {
            const auto* v = original->as_object().if_contains(column.name);
            values.push_back(v ? read_value(*v, column.type, column.name) : db::Value());
        }
        out.rows.rows.push_back(std::move(values));
    }
    return out;
}

}  // namespace

// Each column's type is fixed once and reused for every row, so all values of a column are written
// the same way.
std::string storage_document(const db::ResultSet& rows, std::string_view name) {
    const auto count = rows.columns.size();
    std::vector<db::Type> types(count);
    json::array columns;
    for (std::size_t c = 0; c < count; ++c) {
        types[c] = column_type(rows, c);
        std::size_t size = 0;
        // Text columns get Size and SourceSize equal to the longest value as counted by
        // shared::utf8_characters, and never less than 1: values of lengths 2 and 4 give 4, and a
        // column of only NULLs gives 1.
        if (types[c] == db::Type::Text)
            for (const auto& row : rows.rows)
                if (!row[c].is_null())
                    size = std::max(size, shared::utf8_characters(row[c].to_text()).size());
        const auto& column_name = rows.columns[c].name;
        // SourceID counts columns from 1; AllowNull and the O-flags are set to the same values for
        // every column.
        json::object column{{"Name", column_name},
                            {"SourceName", column_name},
                            {"SourceID", c + 1},
                            {"DataType", data_type_name(types[c])},
                            {"Searchable", true},
                            {"AllowNull", true},
                            {"Base", true},
                            {"OAllowNull", true},
                            {"OInUpdate", true},
                            {"OInWhere", true},
                            {"OriginColName", column_name}};
        if (types[c] == db::Type::Text) {
            column["Size"] = std::max<std::size_t>(size, 1);
            column["SourceSize"] = std::max<std::size_t>(size, 1);
        }
        columns.push_back(std::move(column));
    }
    json::array row_list;
    row_list.reserve(rows.rows.size());
    // RowID numbers the rows from 0 in result order.
    std::int64_t id = 0;
    for (const auto& row : rows.rows) {
        json::object original;
        for (std::size_t c = 0; c < count; ++c)
            if (!row[c].is_null())
                original[rows.columns[c].name] = stored_value(row[c], types[c]);
        row_list.push_back(json::object{{"RowID", id++}, {"Original", std::move(original)}});
    }
    // The document always holds exactly one table under the given name; decode_container refuses
    // any other count.
    json::object table{{"class", "Table"},
                       {"Name", name},
                       {"SourceName", name},
                       {"TabID", 0},
                       {"EnforceConstraints", false},
                       {"MinimumCapacity", 50},
                       {"ColumnList", std::move(columns)},
                       {"ConstraintList", json::array()},
                       {"ViewList", json::array()},
                       {"RowList", std::move(row_list)}};
    json::object manager{{"UpdatesRegistry", true},
                         {"TableList", json::array{std::move(table)}},
                         {"RelationList", json::array()},
                         {"UpdatesJournal", json::object{{"Changes", json::array()}}}};
    json::object document{
        {"FDBS", json::object{{"Version", kVersion}, {"Manager", std::move(manager)}}}};
    return json::serialize(document);
}

// The bound applies to the final JSON text, so the check runs only after compression and encoding
// are done; zero means there is no bound.
std::string encode_container(const db::ResultSet& rows, std::string_view name,
                             std::size_t max_bytes) {
    const auto compressed = compress(storage_document(rows, name));
    auto text = media::base64_encode(
        std::span(reinterpret_cast<const std::uint8_t*>(compressed.data()), compressed.size()));
    json::object reply{{name, json::string(std::move(text))}};
    auto out = json::serialize(reply);
    if (max_bytes && out.size() > max_bytes)
        throw Error(ErrorKind::TooLarge, "A resposta da consulta excede o limite de " +
                                             std::to_string(max_bytes) + " bytes");
    return out;
}

// A parse error gives false rather than throwing. Nothing is decoded here, so true does not
// promise that decode_container will succeed.
bool looks_like_container(std::string_view text) {
    boost::system::error_code ec;
    auto v = json::parse(text, ec);
    if (ec || !v.is_object() || v.as_object().empty())
        return false;
    return std::all_of(v.as_object().begin(), v.as_object().end(),
                       [](const auto& member) { return member.value().is_string(); });
}

// Decodes the members in object order, one Dataset each; a failing member throws and discards the
// datasets already read. The member key appears only in error messages, because the dataset's name
// comes from the table's own Name.
std::vector<Dataset> decode_container(std::string_view text) {
    boost::system::error_code ec;
    auto v = json::parse(text, ec);
    if (ec || !v.is_object())
        throw std::runtime_error("the container is not a JSON object");
    std::vector<Dataset> out;
    for (const auto& [key, member] : v.as_object()) {
        if (!member.is_string())
            throw std::runtime_error("the dataset " + std::string(key) + " is not a text");
        auto bytes = media::base64_decode(member.as_string());
        if (!bytes)
            throw std::runtime_error("the dataset " + std::string(key) + " is not Base64");
        const auto document_text = inflate_all(*bytes);
        auto document = json::parse(document_text, ec);
        if (ec)
            malformed("not JSON");
        const auto* fdbs =
            document.is_object() ? document.as_object().if_contains("FDBS") : nullptr;
        if (!fdbs || !fdbs->is_object())
            malformed("no FDBS object");
        const auto* version = fdbs->as_object().if_contains("Version");
        // The version must be a JSON integer equal to kVersion.
        if (!version || !version->is_int64() || version->as_int64() != kVersion)
            malformed("unknown version");
        const auto* manager = fdbs->as_object().if_contains("Manager");
        const json::value* tables = manager && manager->is_object()
                                        ? manager->as_object().if_contains("TableList")
                                        : nullptr;
        if (!tables || !tables->is_array() || tables->as_array().size() != 1)
            malformed("the Manager does not hold one table");
        out.push_back(read_table(tables->as_array()[0]));
    }
    return out;
}

}  // namespace dero::methods::queries
