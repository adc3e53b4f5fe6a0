/*
 * Checks the exact JSON text the writer produces. Each object is an envelope with "type" written
 * as unit.class, an "id" counted from 1 in write order, and "fields" holding every declared member
 * in declaration order. Empty texts appear as "" and arrays with no elements as null.
 * write_json_string escapes text to pure ASCII by default, and its UTF-8 form is compared against
 * Boost.JSON's serializer.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "transfer/json_writer.hpp"
#include "transfer/utCliente.hpp"
#include "transfer/utEscalonado.hpp"

namespace dero::transfer {
namespace {

// An absent optional gives the literal null, not an empty envelope.
TEST(TransferWriter, AbsentListIsNull) {
    EXPECT_EQ(ClienteToJSON(std::optional<TListaCliente>{}), "null");
}

// Two customers: the first with one address (blanks, quotes, control and
// non-ASCII characters in its texts), the second empty.
TEST(TransferWriter, CustomersWithAddress) {
    TListaCliente list;
    TCliente& first = list.FListaCliente.emplace_back();
    first.FCd_Cliente = "  7 ";
    first.FDs_Categoria = "A\xC3\xA7\xC3\xA3o";  // Ação
    first.FApelido = std::string("a\tb\nc\x01", 6);
    first.FEmail = "\xF0\x9F\x98\x80";  // U+1F600
    TEnderecoCliente& address = first.FEnderecoCliente.emplace_back();
    address.FCd_Endereco = "1";
    address.FDs_Endereco = "Rua \"A\", 10\\2";
    list.FListaCliente.emplace_back();

    const std::string expected =
        R"({"type":"utCliente.TListaCliente","id":1,"fields":{"FListaCliente":[)"
        R"({"type":"utCliente.TCliente","id":2,"fields":{"FCd_Cliente":"  7 ","FCd_Categoria":"",)"
        R"("FDs_Categoria":"A\u00E7\u00E3o","FNome_Cliente":"","FApelido":"a\tb\nc\u0001",)"
        R"("FCPF":"","FTelefone":"","FCelular":"","FEmail":"\uD83D\uDE00","FConsumidorFinal":"",)"
        R"("FTabela_Preco":"","FQtd_Registro":"","FLimite_Desconto":"","FEnderecoCliente":[)"
        R"({"type":"utCliente.TEnderecoCliente","id":3,"fields":{"FCd_Endereco":"1",)"
        R"("FCd_Cliente":"","FDs_Endereco":"Rua \"A\", 10\\2","FBairro":"","FCidade":"",)"
        R"("FCEP":"","FEstado":"","FPonto_Ref":"","FTp_Endereco":"","FDs_Tipo_Endereco":""}}],)"
        R"("FContatoCliente":null}},)"
        R"({"type":"utCliente.TCliente","id":4,"fields":{"FCd_Cliente":"","FCd_Categoria":"",)"
        R"("FDs_Categoria":"","FNome_Cliente":"","FApelido":"","FCPF":"","FTelefone":"",)"
        R"("FCelular":"","FEmail":"","FConsumidorFinal":"","FTabela_Preco":"","FQtd_Registro":"",)"
        R"("FLimite_Desconto":"","FEnderecoCliente":null,"FContatoCliente":null}}]}})";
    EXPECT_EQ(ClienteToJSON(list), expected);
    // The plain list and an engaged optional of it must give identical text.
    EXPECT_EQ(ClienteToJSON(std::optional<TListaCliente>(list)), expected);
}

// Steps nested in steps: ids run depth first, parent before children.
TEST(TransferWriter, NestedArraysNumberedDepthFirst) {
    // Ids follow write order, so the nested step gets 4 before its sibling gets 5 and the second
    // product gets 6. "1,5" is written as given, since every field is a text.
    TListaEscalonado list;
    TEscalonado& product = list.FListaEscalonado.emplace_back();
    product.FCd_Produto = "P1";
    TEscalonadoItens& step = product.FEscalonadoItens.emplace_back();
    step.FCd_Escalonado = "1";
    step.FQtd_Minima = "1,5";
    step.FEscalonadoItens.emplace_back().FCd_Escalonado = "2";
    product.FEscalonadoItens.emplace_back().FCd_Escalonado = "3";
    list.FListaEscalonado.emplace_back().FCd_Produto = "P2";

    const std::string expected =
        R"({"type":"utEscalonado.TListaEscalonado","id":1,"fields":{"FListaEscalonado":[)"
        R"({"type":"utEscalonado.TEscalonado","id":2,"fields":{"FCd_Produto":"P1","FQtd_Registro":"",)"
        R"("FEscalonadoItens":[)"
        R"({"type":"utEscalonado.TEscalonadoItens","id":3,"fields":{"FCd_Escalonado":"1",)"
        R"("FQtd_Minima":"1,5","FQtd_Maxima":"","FValor":"","FEscalonadoItens":[)"
        R"({"type":"utEscalonado.TEscalonadoItens","id":4,"fields":{"FCd_Escalonado":"2",)"
        R"("FQtd_Minima":"","FQtd_Maxima":"","FValor":"","FEscalonadoItens":null}}]}},)"
        R"({"type":"utEscalonado.TEscalonadoItens","id":5,"fields":{"FCd_Escalonado":"3",)"
        R"("FQtd_Minima":"","FQtd_Maxima":"","FValor":"","FEscalonadoItens":null}}]}},)"
        R"({"type":"utEscalonado.TEscalonado","id":6,"fields":{"FCd_Produto":"P2","FQtd_Registro":"",)"
        R"("FEscalonadoItens":null}}]}})";
    EXPECT_EQ(EscalonadoToJSON(list), expected);
}

// Whatever bytes a text holds, the output is ASCII and a standard reader
// decodes it back: to the same text when it is UTF-8, else byte by byte as
// Latin-1.
TEST(TransferWriter, StringsDecodeWithAStandardReader) {
    // Holds every byte from 0x00 to 0x1F plus 0x7F. The range check below allows bytes from 0x20
    // to 0x7F.
    std::string controls;
    for (int c = 0; c < 0x20; ++c) {
        controls.push_back(static_cast<char>(c));
    }
    controls += "\x7F";
    const struct {
        std::string text;
        std::string decoded;
    } cases[] = {
        {"", ""},
        {"plain / text", "plain / text"},
        {controls, controls},
        {"\"\\", "\"\\"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},  // U+FFFF, U+10FFFF
        {"a\xFF", "a\xC3\xBF"},                                            // stray byte
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                                  // overlong
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},                      // surrogate
        {"\xE2\x82", "\xC3\xA2\xC2\x82"},                                  // cut short
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},          // above U+10FFFF
    };
    for (const auto& c : cases) {
        std::string out;
        write_json_string(out, c.text);
        for (const char ch : out) {
            // ASSERT ends the whole test at the first byte outside the range.
            ASSERT_TRUE(static_cast<unsigned char>(ch) >= 0x20 &&
                        static_cast<unsigned char>(ch) < 0x80)
                << out;
        }
        const boost::json::value v = boost::json::parse(out);
        EXPECT_EQ(std::string(v.as_string()), c.decoded) << out;

        // The UTF-8 form is what a generic serialiser writes for that value.
        std::string utf8;
        // JsonForm::Utf8 must match Boost.JSON's serializer byte for byte for the decoded value,
        // including its escaping choices.
        write_json_string(utf8, c.text, JsonForm::Utf8);
        EXPECT_EQ(utf8, boost::json::serialize(v)) << out;
    }
}

}  // namespace
}  // namespace dero::transfer
