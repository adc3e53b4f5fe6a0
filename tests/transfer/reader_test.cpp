/*
 * Tests the transfer JSON reader. Every received list type is filled from the class catalogue,
 * written with to_json, and read back both from text and through from_json on a parsed Boost.JSON
 * value, and both results must equal the original. A loosely built client document must read into
 * a known structure, and numbers must keep their written spelling. Malformed input must raise
 * ReadError with the expected kind, $-path and message fragment. Limits on nesting depth, document
 * size and ref expansion are probed at their edges.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <functional>

#include "transfer/json_reader.hpp"
#include "transfer/json_writer.hpp"
#include "transfer/utColetaConferido.hpp"
#include "transfer/utCompra.hpp"
#include "transfer/utControleClienteComanda.hpp"
#include "transfer/utEscalonado.hpp"
#include "transfer/utEspelho_Preenchido.hpp"
#include "transfer/utFechamentoRestaurante.hpp"
#include "transfer/utFotos.hpp"
#include "transfer/utInventario_conferido.hpp"
#include "transfer/utKM_Informado.hpp"
#include "transfer/utLancamento.hpp"
#include "transfer/utLogistica.hpp"
#include "transfer/utLogistica_Ausencia.hpp"
#include "transfer/utOrdemServico.hpp"
#include "transfer/utPedido.hpp"
#include "transfer/utSincronizaConfSaida.hpp"

namespace dero::transfer {
namespace {

// Gives every text a distinct value with characters that need escaping, and
// every array two elements, two levels deep.
void fill(const ClassInfo& cls, void* object, int depth, int& counter) {
    // Text fields get " vN " with a quote, a backslash, a newline and é in UTF-8, so escaping and
    // blank preservation are both tested. The shared counter makes N unique across the whole tree.
    for (const FieldInfo& f : cls.fields) {
        if (f.kind == FieldInfo::Kind::Text) {
            f.text_mut(object) = " v" + std::to_string(++counter) + " \"\\\n\xC3\xA9 ";
        } else if (depth < 3) {
            for (int i = 0; i < 2; ++i) {
                fill(f.element_class(), f.append(object), depth + 1, counter);
            }
        }
    }
}

// Both readers must reproduce the filled list. The text "null" and a default (null) Boost value
// must both give an empty optional, not an error.
template <class List>
void expect_round_trip(std::optional<List> (*read_text)(std::string_view, const ReadOptions&)) {
    List list;
    int counter = 0;
    fill(class_info<List>(), &list, 0, counter);
    const std::string text = to_json(list);
    // {} passes default ReadOptions.
    const std::optional<List> from_text = read_text(text, {});
    ASSERT_TRUE(from_text.has_value());
    EXPECT_TRUE(*from_text == list) << text;
    const std::optional<List> from_value = from_json<List>(boost::json::parse(text));
    ASSERT_TRUE(from_value.has_value());
    EXPECT_TRUE(*from_value == list) << text;
    EXPECT_FALSE(read_text("null", {}).has_value());
    EXPECT_FALSE(from_json<List>(boost::json::value()).has_value());
}

// Each kind runs in its own lambda, so an ASSERT failure returns only from that lambda and the
// remaining kinds still run. SCOPED_TRACE tags each failure with the kind's name.
TEST(TransferReader, EveryReceivedKindRoundTrips) {
    const std::pair<const char*, std::function<void()>> kinds[] = {
        {"Pedido", [] { expect_round_trip<TListaPedido>(JSONToPedido); }},
        {"Espelho_Preenchido",
         [] { expect_round_trip<TListaEspelho_Preenchido>(JSONToEspelho_Preenchido); }},
        {"SincronizaConfSaida",
         [] { expect_round_trip<TListaSincronizaConfSaida>(JSONToSincronizaConfSaida); }},
        {"ColetaConferido",
         [] { expect_round_trip<TListaColetaConferido>(JSONToColetaConferido); }},
        {"Inventario_conferido",
         [] { expect_round_trip<TListaInventario_conferido>(JSONToInventario_conferido); }},
        {"OrdemServico", [] { expect_round_trip<TListaOrdemServico>(JSONToOrdemServico); }},
        {"Logistica", [] { expect_round_trip<TListaLogistica>(JSONToLogistica); }},
        {"Logistica_Ausencia",
         [] { expect_round_trip<TListaLogistica_Ausencia>(JSONToLogistica_Ausencia); }},
        {"KM_Informado", [] { expect_round_trip<TListaKM_Informado>(JSONToKM_Informado); }},
        {"Compra", [] { expect_round_trip<TListaCompra>(JSONToCompra); }},
        {"Lancamento", [] { expect_round_trip<TListaLancamento>(JSONToLancamento); }},
        {"ControleClienteComanda",
         [] { expect_round_trip<TListaControleClienteComanda>(JSONToControleClienteComanda); }},
        {"FechamentoRestaurante",
         [] { expect_round_trip<TListaFechamentoRestaurante>(JSONToFechamentoRestaurante); }},
        {"Fotos", [] { expect_round_trip<TListaFotos>(JSONToFotos); }},
    };
    for (const auto& [name, check] : kinds) {
        SCOPED_TRACE(name);
        check();
    }
}

// A document as a careless client might build it: members in any order
// ("fields" before "type" too, at the root and below), its own ids, an order
// line repeated through "ref", undeclared members, numbers, Booleans and null
// where texts are declared, and declared members left out.
constexpr std::string_view kClientOrder = R"({
  "fields": {
    "FListaPedido": [
      {"id": 100, "type": "utPedido.TPedido", "extra": {"a": [1, 2]},
       "fields": {"FCd_Venda": 12.5, "FCd_Cliente": "  C1 ", "FStatus": true, "FObservacao": null,
                  "FUnknown": [{"x": null}],
                  "FItensPedido": [
                    {"fields": {"FCd_Produto": "P\u00e9", "FQtd_Produto": 3},
                     "type": "utPedido.TItensPedido", "id": -7}],
                  "FItensPedidoServico": null}},
      {"type": "utPedido.TPedido", "id": 5,
       "fields": {"FItensPedido": [{"type": "utPedido.TItensPedido", "ref": -7},
                                   {"type": "utPedido.TItensPedido", "id": 6,
                                    "fields": {"FCd_Produto": "P2"}}]}},
      {"type": "utPedido.TPedido", "ref": 100}
    ]
  },
  "id": 42,
  "type": "utPedido.TListaPedido"
})";

TEST(TransferReader, AcceptsWhatClientsSend) {
    TListaPedido expected;
    TPedido& first = expected.FListaPedido.emplace_back();
    first.FCd_Venda = "12.5";
    first.FCd_Cliente = "  C1 ";
    first.FStatus = "true";
    TItensPedido& line = first.FItensPedido.emplace_back();
    line.FCd_Produto = "P\xC3\xA9";
    line.FQtd_Produto = "3";
    TPedido& second = expected.FListaPedido.emplace_back();
    second.FItensPedido.push_back(line);
    second.FItensPedido.emplace_back().FCd_Produto = "P2";
    // The third element equals the first because "ref": 100 repeats the whole first order as a
    // value copy.
    expected.FListaPedido.push_back(expected.FListaPedido[0]);

    const auto from_text = JSONToPedido(kClientOrder);
    ASSERT_TRUE(from_text.has_value());
    EXPECT_TRUE(*from_text == expected) << to_json(*from_text);
    const auto from_value = from_json<TListaPedido>(boost::json::parse(kClientOrder));
    ASSERT_TRUE(from_value.has_value());
    EXPECT_TRUE(*from_value == expected) << to_json(*from_value);
}

// The written text of each number is kept: 1.50 keeps its trailing zero, -0 keeps its sign and 1E3
// is not turned into 1000.
TEST(TransferReader, NumbersKeepTheirWrittenForm) {
    const auto list = JSONToCompra(
        R"({"type":"utCompra.TListaCompra","id":1,"fields":{"FListaCompra":[)"
        R"({"type":"utCompra.TCompra","id":2,"fields":{"FData":1.50,"FCd_Operador":-0,)"
        R"("FObservacao":1E3}}]}})");
    ASSERT_TRUE(list.has_value());
    const TCompra& c = list->FListaCompra.at(0);
    EXPECT_EQ(c.FData, "1.50");
    EXPECT_EQ(c.FCd_Operador, "-0");
    EXPECT_EQ(c.FObservacao, "1E3");
}

// Wraps elements in a TListaPedido envelope with id 1, so a nested "id":1 collides with it.
std::string orders(std::string_view elements) {
    return R"({"type":"utPedido.TListaPedido","id":1,"fields":{"FListaPedido":[)" +
           std::string(elements) + "]}}";
}

// Builds a TPedido with id 2, which lets cases test "ref":2 both from inside it and after it.
std::string order(std::string_view fields) {
    return R"({"type":"utPedido.TPedido","id":2,"fields":{)" + std::string(fields) + "}}";
}

// nested_arrays(3) gives "[[[]]]".
std::string nested_arrays(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// Each case must throw ReadError. The path shows how far reading got, such as
// $.fields.FListaPedido for input that stops inside that array. Syntax marks text that is not
// JSON, InvalidCast a root naming another list, Conversion a structural mismatch and Limit
// exceeded limits. The "too deep" case nests 63 arrays inside the root and fields objects, which
// makes 65 levels.
TEST(TransferReader, Errors) {
    using K = ReadError::Kind;
    // A TItensPedido with id 3, used where a TPedido is expected and as the target of a ref of the
    // wrong class.
    const std::string line3 = R"({"type":"utPedido.TItensPedido","id":3})";
    const struct {
        const char* name;
        std::string text;
        K kind;
        std::string path;
        std::string message;
    } cases[] = {
        {"empty", "", K::Syntax, "$", "invalid JSON"},
        {"cut short", R"({"type":"utPedido.TListaPedido","id":1,"fields":{"FListaPedido":[)",
         K::Syntax, "$.fields.FListaPedido", "invalid JSON"},
        {"unclosed", "{", K::Syntax, "$", "invalid JSON"},
        {"trailing text", "null x", K::Syntax, "$", "after the end"},
        {"bad UTF-8", orders(order("\"FData\":\"\xFF\"")), K::Syntax,
         "$.fields.FListaPedido[0].fields.FData", "invalid JSON"},
        {"root array", "[]", K::Conversion, "$", "must be an object or null"},
        {"root text", "\"x\"", K::Conversion, "$", "must be an object or null"},
        {"root of another list", R"({"type":"utCompra.TListaCompra","id":1})", K::InvalidCast,
         "$.type", R"("utCompra.TListaCompra" where "utPedido.TListaPedido")"},
        {"element of another class", orders(line3), K::Conversion, "$.fields.FListaPedido[0].type",
         "where \"utPedido.TPedido\" is expected"},
        {"unknown type", orders(R"({"type":"utPedido.TNada","id":2})"), K::Conversion,
         "$.fields.FListaPedido[0].type", "unknown type \"utPedido.TNada\""},
        {"type not a text", R"({"type":1,"id":1})", K::Conversion, "$.type", "must be a text"},
        {"no type", R"({"id":1})", K::Conversion, "$", "without \"type\""},
        {"no type, fields first", R"({"fields":{},"id":1})", K::Conversion, "$",
         "without \"type\""},
        {"no id or ref", R"({"type":"utPedido.TListaPedido"})", K::Conversion, "$",
         "without \"id\" or \"ref\""},
        {"id not an integer", R"({"type":"utPedido.TListaPedido","id":"1"})", K::Conversion, "$.id",
         "must be an integer"},
        {"id with a fraction", R"({"type":"utPedido.TListaPedido","id":1.5})", K::Conversion,
         "$.id", "must be an integer"},
        {"id used twice", orders(R"({"type":"utPedido.TPedido","id":1})"), K::Conversion,
         "$.fields.FListaPedido[0].id", "used twice"},
        {"ref with fields",
         orders(order("") + R"(,{"type":"utPedido.TPedido","ref":2,"fields":{}})"), K::Conversion,
         "$.fields.FListaPedido[1]", "no \"id\" and no \"fields\""},
        {"ref to nothing", orders(R"({"type":"utPedido.TPedido","ref":9})"), K::Conversion,
         "$.fields.FListaPedido[0]", "\"ref\" 9 names no object met earlier"},
        {"ref to an enclosing object",
         orders(order(R"("FItensPedido":[{"type":"utPedido.TItensPedido","ref":2}])")),
         K::Conversion, "$.fields.FListaPedido[0].fields.FItensPedido[0]", "encloses it"},
        {"ref to another class",
         orders(order(R"("FItensPedido":[)" + line3 + "]") +
                R"(,{"type":"utPedido.TPedido","ref":3})"),
         K::Conversion, "$.fields.FListaPedido[1]", "names an object of type"},
        {"fields not an object", R"({"type":"utPedido.TListaPedido","id":1,"fields":[]})",
         K::Conversion, "$.fields", "must be an object"},
        {"object for a text", orders(order(R"("FData":{})")), K::Conversion,
         "$.fields.FListaPedido[0].fields.FData", "a text was expected"},
        {"array for a text", orders(order(R"("FData":["x"])")), K::Conversion,
         "$.fields.FListaPedido[0].fields.FData", "a text was expected"},
        {"text for an array", orders(order(R"("FItensPedido":"x")")), K::Conversion,
         "$.fields.FListaPedido[0].fields.FItensPedido", "an array of \"utPedido.TItensPedido\""},
        {"null element", orders(order("") + ",null"), K::Conversion, "$.fields.FListaPedido[1]",
         "an object of type \"utPedido.TPedido\" was expected"},
        {"member twice", orders(order(R"("FData":"a","FData":"b")")), K::Conversion,
         "$.fields.FListaPedido[0].fields.FData", "duplicate member"},
        {"type twice", R"({"type":"utPedido.TListaPedido","type":"utPedido.TListaPedido"})",
         K::Conversion, "$.type", "duplicate member"},
        {"too deep",
         R"({"type":"utPedido.TListaPedido","id":1,"fields":{"FX":)" + nested_arrays(63) + "}}",
         K::Limit, "$.fields.FX", "nesting deeper than 64 levels"},
    };
    // A normal return counts as a failure. An exception of any other type escapes and fails the
    // test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            JSONToPedido(std::string_view(c.text));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ReadError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_EQ(e.path(), c.path) << e.what();
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
        }
    }
}

// The root object, the fields object and 62 arrays add up to exactly 64 levels, which must be
// accepted. One more array is rejected in Errors.
TEST(TransferReader, LimitsAreInclusive) {
    // 62 arrays inside the root envelope and its fields: 64 levels.
    const std::string deepest =
        R"({"type":"utPedido.TListaPedido","id":1,"fields":{"FX":)" + nested_arrays(62) + "}}";
    EXPECT_TRUE(JSONToPedido(deepest).has_value());

    // The text is 39 bytes long, so a max_bytes of 39 accepts it and a max_bytes of 38 must raise
    // Limit.
    const std::string text = R"({"type":"utPedido.TListaPedido","id":1})";
    EXPECT_TRUE(JSONToPedido(text, {.max_bytes = text.size()}).has_value());
    try {
        JSONToPedido(text, {.max_bytes = text.size() - 1});
        ADD_FAILURE() << "accepted a document over the limit";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.kind(), ReadError::Kind::Limit);
    }
}

// Refs to refs double the tree at every step; the copies are bounded.
TEST(TransferReader, RefsCannotBlowUpTheTree) {
    // Item 10 holds 100 bytes. Each level from 11 to 39 holds two refs to the level before it, so
    // expanding level n needs 2^(n-10) copies of that value, which is 2^29 copies at level 39. The
    // text itself stays far below the 1 MiB max_bytes, so the Limit must come from counting
    // copies, not from the document size.
    std::string text = R"({"type":"utEscalonado.TListaEscalonado","id":1,"fields":{)"
                       R"("FListaEscalonado":[{"type":"utEscalonado.TEscalonado","id":2,"fields":{)"
                       R"("FEscalonadoItens":[{"type":"utEscalonado.TEscalonadoItens","id":10,)"
                       R"("fields":{"FValor":")" +
                       std::string(100, 'x') + "\"}}";
    for (int level = 11; level < 40; ++level) {
        text += R"(,{"type":"utEscalonado.TEscalonadoItens","id":)" + std::to_string(level) +
                R"(,"fields":{"FEscalonadoItens":[)";
        text +=
            R"({"type":"utEscalonado.TEscalonadoItens","ref":)" + std::to_string(level - 1) + "},";
        text += R"({"type":"utEscalonado.TEscalonadoItens","ref":)" + std::to_string(level - 1) +
                "}]}}";
    }
    // Closes the TEscalonado's item array and object, then the list array, its fields and the
    // root.
    text += "]}}]}}";
    try {
        from_json<TListaEscalonado>(text, {.max_bytes = 1 << 20});
        ADD_FAILURE() << "accepted";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.kind(), ReadError::Kind::Limit) << e.what();
    }
}

}  // namespace
}  // namespace dero::transfer
