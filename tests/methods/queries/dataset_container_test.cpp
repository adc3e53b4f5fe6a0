/*
 * Tests the dataset container codec. encode_container turns a result set into a one-key JSON
 * object whose value is Base64 of zlib-compressed storage_document text, and decode_container
 * turns that back into named datasets. One fixture result set covers every column type, an
 * all-null row and edge values. The tests check round trips, the inner document's layout, the size
 * bound, and that a break in any layer makes decoding throw std::runtime_error. Helpers deflate
 * and Base64-wrap hand-made documents so each layer can be broken on its own.
 */
#include "methods/queries/dataset_container.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <boost/json.hpp>
#include <stdexcept>

#include "errors/error_kind.hpp"
#include "media/base64.hpp"

namespace dero::methods::queries {
namespace {

// Reinterprets the string's bytes as unsigned bytes in place, without a copy, so broken containers
// can be built by hand.
std::string base64(std::string_view bytes) {
    return media::base64_encode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Builds three rows over six columns: one of non-null values, one all null, and one of edge values
// such as zero, a small negative, empty text and an empty blob. SEM_TIPO has type Null.
db::ResultSet every_type() {
    db::ResultSet rows;
    rows.columns = {{"INTEIRO", db::Type::Integer}, {"NUMERO", db::Type::Number},
                    {"TEXTO", db::Type::Text},      {"DATA", db::Type::DateTime},
                    {"BYTES", db::Type::Binary},    {"SEM_TIPO", db::Type::Null}};
    // The integer is -(2^53 + 1), which no double can hold, so a trip through a double would
    // change it. The text has an accented letter, quotes, control characters and a character
    // outside the Basic Multilingual Plane.
    rows.rows.push_back({db::Value(-9007199254740993LL), db::Value(12.5),
                         db::Value("Açaí \"x\"\n\t😀"),
                         db::Value(DateTime{2023, 12, 31, 23, 59, 58, 7}),
                         db::Value(db::Blob{0, 255, 10}), db::Value("texto")});
    rows.rows.push_back(
        {db::Value(), db::Value(), db::Value(), db::Value(), db::Value(), db::Value()});
    rows.rows.push_back({db::Value(0), db::Value(-0.001), db::Value(""),
                         db::Value(DateTime::date(1899, 12, 30)), db::Value(db::Blob{}),
                         db::Value()});
    return rows;
}

TEST(DatasetContainer, RoundTripsEveryTypeNullsAndEmptyResults) {
    db::ResultSet empty;
    empty.columns = {{"A", db::Type::Integer}, {"B", db::Type::Text}};
    // The second pass has columns but no rows, so an empty table must still keep its column names
    // and types.
    for (const auto& rows : {every_type(), empty}) {
        const auto text = encode_container(rows, "QSQL");
        ASSERT_TRUE(looks_like_container(text));
        const auto datasets = decode_container(text);
        ASSERT_EQ(datasets.size(), 1u);
        EXPECT_EQ(datasets[0].name, "QSQL");
        ASSERT_EQ(datasets[0].rows.columns.size(), rows.columns.size());
        for (std::size_t c = 0; c < rows.columns.size(); ++c) {
            EXPECT_EQ(datasets[0].rows.columns[c].name, rows.columns[c].name);
            // A column of no known type is stored as the type of its values.
            const auto expected =
                rows.columns[c].type == db::Type::Null ? db::Type::Text : rows.columns[c].type;
            EXPECT_EQ(datasets[0].rows.columns[c].type, expected) << rows.columns[c].name;
        }
        // Rows are compared whole, so nulls, blob bytes and the datetime's milliseconds must all
        // survive the trip.
        EXPECT_EQ(datasets[0].rows.rows, rows.rows);
    }
}

// Opens the container by hand: parse the JSON, take the one key's string, Base64-decode it,
// inflate it, then compare with storage_document and walk the FDBS layout.
TEST(DatasetContainer, IsAStorageDocumentCompressedAndEncoded) {
    namespace json = boost::json;
    const auto reply = json::parse(encode_container(every_type(), "QSQL"));
    ASSERT_EQ(reply.as_object().size(), 1u);
    const auto& text = reply.at("QSQL").as_string();
    // The Base64 text must be a single line with no CR or LF.
    EXPECT_EQ(std::string_view(text).find_first_of("\r\n"), std::string_view::npos);
    const auto bytes = media::base64_decode(text);
    ASSERT_TRUE(bytes);
    // Starts from a 64 KiB buffer; uncompress lowers size to the bytes it wrote, and resize trims
    // the string to that.
    std::string document(1 << 16, '\0');
    uLongf size = document.size();
    ASSERT_EQ(
        uncompress(reinterpret_cast<Bytef*>(document.data()), &size, bytes->data(), bytes->size()),
        Z_OK);
    document.resize(size);
    EXPECT_EQ(document, storage_document(every_type(), "QSQL"));
    const auto fdbs = json::parse(document).at("FDBS");
    const auto& table = fdbs.at("Manager").at("TableList").at(0);
    EXPECT_EQ(table.at("Name"), "QSQL");
    // Index 2 is the TEXTO column.
    const auto& texto = table.at("ColumnList").at(2);
    EXPECT_EQ(texto.at("DataType"), "WideString");
    EXPECT_EQ(texto.at("Size"), 11);  // characters, not bytes
    // A NULL is left out of its row.
    EXPECT_TRUE(table.at("RowList").at(1).at("Original").as_object().empty());
    // DATA is written as date, T, time, then milliseconds after a dot; 7 ms becomes .007.
    EXPECT_EQ(table.at("RowList").at(0).at("Original").at("DATA"), "20231231T235958.007");
}

// A 100-byte bound is below this reply's size, so encoding throws an Error of kind TooLarge
// instead of returning.
TEST(DatasetContainer, AReplyOverItsBoundIsRefused) {
    try {
        encode_container(every_type(), "QSQL", 100);
        FAIL() << "no refusal";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::TooLarge);
    }
}

// Compresses into a buffer of compressBound size, zlib's worst case for this input, then trims the
// buffer to the length written.
std::string deflated(std::string_view text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()));
    out.resize(size);
    return out;
}

// Wraps a document under the key QSQL in the same layers the encoder uses.
std::string container_of(std::string_view document) {
    return R"({"QSQL":")" + base64(deflated(document)) + R"("})";
}

// Each case breaks exactly one layer: JSON, value type, Base64, zlib, inner JSON, FDBS root,
// version, table or a typed value.
TEST(DatasetContainer, EveryDecoderErrorIsClear) {
    const auto good = storage_document(every_type(), "QSQL");
    const auto good_text =
        boost::json::parse(encode_container(every_type(), "QSQL")).at("QSQL").as_string();
    std::string other_version = good;
    // The 12 characters replaced are exactly the key and the value 15.
    other_version.replace(other_version.find("\"Version\":15"), 12, "\"Version\":99");
    std::string bad_value = good;
    // The 10 characters of the INTEIRO key become a text value for the integer column, followed by
    // a new key Y that takes the original number.
    bad_value.replace(bad_value.find("\"INTEIRO\":"), 10, "\"INTEIRO\":\"x\",\"Y\":");
    const std::pair<std::string, std::string> cases[] = {
        {"not JSON", "{"},
        {"a dataset that is not a text", R"({"QSQL": 1})"},
        {"not Base64", R"({"QSQL": "@@@"})"},
        {"not zlib", R"({"QSQL": ")" + base64("plain") + "\"}"},
        {"cut zlib",
         R"({"QSQL": ")" + base64(std::string_view(deflated(good)).substr(0, 20)) + "\"}"},
        {"zlib of no JSON", container_of("no json")},
        {"no FDBS", container_of(R"({"X": {}})")},
        {"unknown version", container_of(other_version)},
        {"no table", container_of(R"({"FDBS": {"Version": 15, "Manager": {}}})")},
        {"a value against its type", container_of(bad_value)},
    };
    // Checks that the encoder gives a non-empty value, so each case differs from a working
    // container only in the layer it breaks.
    ASSERT_FALSE(good_text.empty());
    for (const auto& [what, text] : cases)
        EXPECT_THROW(decode_container(text), std::runtime_error) << what;
}

}  // namespace
}  // namespace dero::methods::queries
