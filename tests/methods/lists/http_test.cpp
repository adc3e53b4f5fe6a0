/*
 * Runs the master-data lists through the in-process HTTP service instead of calling them directly,
 * and checks the exact JSON text a client receives. The fixture seeds its own operator and
 * customers on the demo database, then starts the server with a binder that fills the method table
 * and uses the fixture's module context. Each request goes through a fresh client to the server's
 * port under kBase. One test compares a three-row customer window with a golden document. The
 * other covers the count call, a window past the end, arguments refused with status 400, and the
 * JSON twins of the other lists.
 */
#include <gtest/gtest.h>

#include <optional>

#include <boost/json.hpp>

#include "methods/lists/list_fixture.hpp"
#include "methods/lists/master_data_lists.hpp"
#include "methods/shared/small_routines.hpp"
#include "support/in_process_server.hpp"
#include "support/net_client.hpp"

namespace dero::methods::lists::test {
namespace {

using namespace std::chrono_literals;

// get() appends every request path to this prefix, so test paths hold only the method name and its
// slash-separated arguments.
const std::string kBase = "/datasnap/rest/TServerMethods1/";

// The lists bound into the real method table behind the HTTP service, on a
// world of their own: operator 950 serves customer 900001 (two addresses, one
// contact) and customer 900002 (nothing), plus the walk-in customer 1.
class ListsOverHttp : public ListDatabase {
  protected:
    // Seeding runs before the server starts, so the first request already sees the seeded rows.
    // Customer 1 is rewritten and stripped of addresses and contacts, so its row in the golden
    // document is fully determined.
    ListsOverHttp() {
        // The category limit of 5.5 is what the golden shows as "5,5", with a decimal comma, on
        // all three customers, since each has TP_CLIENTE 1.
        for (const char* sql : {
                 "INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE) VALUES (950, 'N', "
                 "'S')",
                 "UPDATE CLIENTE SET NO_CLIENTE = 'CONSUMIDOR', SOBRENOME = 'FINAL', "
                 "APELIDO = NULL, CPF = '000.000.000-00', TELEFONE = '(19) 3000-0000', "
                 "CELULAR = NULL, EMAIL = NULL, TAB_PRECO_UTIL = 'V', TP_CLIENTE = 1 "
                 "WHERE CD_CLIENTE = 1",
                 "UPDATE TIPO_DE_CLIENTE SET LIMITE_DESCONTO_PECAS = 5.5 WHERE TP_CLIENTE = 1",
                 "DELETE FROM ENDERECO WHERE CD_CLIENTE = 1",
                 "DELETE FROM CONTATO WHERE CD_CLIENTE = 1",
                 "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, SOBRENOME, APELIDO, CPF, TELEFONE, "
                 "CELULAR, EMAIL, TAB_PRECO_UTIL, TP_CLIENTE) VALUES (900001, 'Padaria', 'Sol', "
                 "'Sol', '11.111.111/0001-11', '(19) 3111-1111', '(19) 99111-1111', "
                 "'sol@exemplo.com.br', 'A', 1)",
                 "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, SOBRENOME, TP_CLIENTE) "
                 "VALUES (900002, 'João', 'Lua', 1)",
                 "INSERT INTO CLIENTE_CATEGORIA_OPERADOR (CD_CLIENTE, CD_CATEGORIA, CD_OPERADOR, "
                 "AO_MOBILE) VALUES (900001, 1, 950, 'S')",
                 "INSERT INTO CLIENTE_CATEGORIA_OPERADOR (CD_CLIENTE, CD_CATEGORIA, CD_OPERADOR, "
                 "AO_MOBILE) VALUES (900002, 1, 950, 'S')",
                 "INSERT INTO ENDERECO (NREG, CD_CLIENTE, TP_ENDERECO, DS_ENDERECO, NR_ENDERECO, "
                 "BAIRRO, CEP, CIDADE, ESTADO, PONTO_REF) VALUES (990001, 900001, 1, "
                 "'Rua das Flores', '10', 'Centro', '13000-000', 'Campinas', 'SP', 'Esquina')",
                 "INSERT INTO ENDERECO (NREG, CD_CLIENTE, TP_ENDERECO, DS_ENDERECO, CIDADE) "
                 "VALUES (990002, 900001, 2, 'Av. Brasil', 'Santos')",
                 "INSERT INTO CONTATO (NREG, CD_CLIENTE, NO_CONTATO, TELEFONE, RAMAL, EMAIL) "
                 "VALUES (990001, 900001, 'Ana', '(19) 3222-2222', '12', NULL)",
             })
            run(sql);
        // The server is built in the constructor body, after the seeding. As a member of this
        // derived class it is destroyed before the base's database and log. Besides the lists, the
        // binder adds the small routines so that ProximoCodigo can be called.
        server_.emplace(
            [](server::rpc::MethodTable& table) {
                bind_master_data_lists(table);
                shared::bind_small_routines(table);
            },
            context());
    }

    ::dero::test::HttpResponse get(const std::string& path) {
        ::dero::test::HttpClient client(server_->http_port());
        return client.get(kBase + path);
    }

    // Held in an optional so that construction can wait until the seeding above has run.
    std::optional<::dero::test::InProcessServer> server_;
};

TEST_F(ListsOverHttp, GoldenCustomerWindow) {
    const auto r = get("GetJSONListaCliente/x/950/I/1/3");
    ASSERT_EQ(r.status, 200) << r.body;
    // Envelope ids count up in document order across nested objects: 1 for the list, then 2 to 7
    // for customers, addresses and the contact. The walk-in customer comes first, with category -1
    // and FConsumidorFinal S. The name is NO_CLIENTE and SOBRENOME joined by a space. An address
    // with a number reads "DS_ENDERECO, NR_ENDERECO"; one without reads DS_ENDERECO alone. A
    // customer with no addresses or contacts has null rather than an empty array.
    const std::string expected =
        R"({"result":[{"type":"utCliente.TListaCliente","id":1,"fields":{"FListaCliente":[)"
        R"({"type":"utCliente.TCliente","id":2,"fields":{"FCd_Cliente":"1","FCd_Categoria":"-1",)"
        R"("FDs_Categoria":"CONSUMIDOR FINAL","FNome_Cliente":"CONSUMIDOR FINAL","FApelido":"",)"
        R"("FCPF":"000.000.000-00","FTelefone":"(19) 3000-0000","FCelular":"","FEmail":"",)"
        R"("FConsumidorFinal":"S","FTabela_Preco":"V","FQtd_Registro":"","FLimite_Desconto":"5,5",)"
        R"("FEnderecoCliente":null,"FContatoCliente":null}},)"
        R"({"type":"utCliente.TCliente","id":3,"fields":{"FCd_Cliente":"900001","FCd_Categoria":"1",)"
        R"("FDs_Categoria":"DS1","FNome_Cliente":"Padaria Sol","FApelido":"Sol",)"
        R"("FCPF":"11.111.111/0001-11","FTelefone":"(19) 3111-1111","FCelular":"(19) 99111-1111",)"
        R"("FEmail":"sol@exemplo.com.br","FConsumidorFinal":"N","FTabela_Preco":"A",)"
        R"("FQtd_Registro":"","FLimite_Desconto":"5,5","FEnderecoCliente":[)"
        R"({"type":"utCliente.TEnderecoCliente","id":4,"fields":{"FCd_Endereco":"990001",)"
        R"("FCd_Cliente":"900001","FDs_Endereco":"Rua das Flores, 10","FBairro":"Centro",)"
        R"("FCidade":"Campinas","FCEP":"13000-000","FEstado":"SP","FPonto_Ref":"Esquina",)"
        R"("FTp_Endereco":"1","FDs_Tipo_Endereco":"DSE1"}},)"
        R"({"type":"utCliente.TEnderecoCliente","id":5,"fields":{"FCd_Endereco":"990002",)"
        R"("FCd_Cliente":"900001","FDs_Endereco":"Av. Brasil","FBairro":"","FCidade":"Santos",)"
        R"("FCEP":"","FEstado":"","FPonto_Ref":"","FTp_Endereco":"2","FDs_Tipo_Endereco":"DSE2"}}],)"
        R"("FContatoCliente":[{"type":"utCliente.TContatoCliente","id":6,"fields":{)"
        R"("FCd_Contato":"990001","FCd_Cliente":"900001","FNo_Contato":"Ana",)"
        R"("FTelefone":"(19) 3222-2222","FRamal":"12","FEmail":""}}]}},)"
        R"({"type":"utCliente.TCliente","id":7,"fields":{"FCd_Cliente":"900002","FCd_Categoria":"1",)"
        R"("FDs_Categoria":"DS1","FNome_Cliente":"João Lua","FApelido":"","FCPF":"",)"
        R"("FTelefone":"","FCelular":"","FEmail":"","FConsumidorFinal":"N","FTabela_Preco":"",)"
        R"("FQtd_Registro":"","FLimite_Desconto":"5,5","FEnderecoCliente":null,)"
        R"("FContatoCliente":null}}]}}]})";
    // Takes the first column of the first row; at(0) throws when the query returns no row, which
    // fails the test.
    const auto text = [&](const std::string& sql) { return column(sql).at(0); };
    std::string golden = expected;
    // After each replacement the search resumes past the inserted text, so a description that
    // itself contains the placeholder is not replaced again and the loop ends.
    auto replace = [&](const std::string& from, const std::string& to) {
        for (auto at = golden.find(from); at != std::string::npos;
             at = golden.find(from, at + to.size()))
            golden.replace(at, from.size(), to);
    };
    // Descriptions of the demo's categories and address types, as stored.
    replace("\"DS1\"", boost::json::serialize(boost::json::value(
                           text("SELECT DS_CATEGORIA FROM CATEGORIA_COTACAO_ORCAMENTO "
                                "WHERE CD_CATEGORIA = 1"))));
    // Each stored description is serialized as a JSON string, so the quoted placeholder is
    // replaced by a properly escaped string literal.
    replace("\"DSE1\"", boost::json::serialize(boost::json::value(text(
                            "SELECT DS_ENDERECO FROM TIPO_DE_ENDERECO WHERE TP_ENDERECO = 1"))));
    replace("\"DSE2\"", boost::json::serialize(boost::json::value(text(
                            "SELECT DS_ENDERECO FROM TIPO_DE_ENDERECO WHERE TP_ENDERECO = 2"))));
    EXPECT_EQ(r.body, golden);

    // The list method answers the same document as its twin.
    EXPECT_EQ(get("GetListaCliente/x/950/I/1/3").body, r.body);
}

TEST_F(ListsOverHttp, CountWindowPastTheEndAndRefusedOperator) {
    // Tipo T with a window of 0 to 0 asks only for the count.
    auto r = get("GetJSONListaCliente/x/950/T/0/0");
    ASSERT_EQ(r.status, 200) << r.body;
    // The count arrives as the first list object, and its first row carries the fields.
    const auto count = boost::json::parse(r.body).at("result").at(0);
    const auto& fields = count.at("fields").at("FListaCliente").at(0).at("fields").as_object();
    for (const auto& [name, value] : fields) {
        SCOPED_TRACE(std::string(name));
        // The count of 3 covers customer 1 and the two seeded customers. Every other text field is
        // empty, and both nested lists are null.
        if (name == "FQtd_Registro")
            EXPECT_EQ(value, "3");
        else if (name == "FEnderecoCliente" || name == "FContatoCliente")
            EXPECT_TRUE(value.is_null());
        else
            EXPECT_EQ(value, "");
    }

    // Rows 4 to 6 lie past the three customers, so the result holds a single null instead of a
    // list object.
    r = get("GetJSONListaCliente/x/950/I/4/6");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"result":[null]})");

    // A client value that does not convert is the caller's mistake, whichever
    // method refuses it.
    r = get("GetJSONListaCliente/x/950%27%20OR%20%271%27=%271/I/1/3");
    // The operator segment decodes from percent escapes to text that is not a number. The refusal
    // comes back as status 400, not 200, and the message names the operator argument.
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.body.find("operador"), std::string::npos) << r.body;
    // %20 decodes to a space, and ProximoCodigo refuses that sequence name with 400 and a message
    // naming the sequence.
    r = get("ProximoCodigo/SEQ%20X");
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.body.find("sequência"), std::string::npos) << r.body;

    // Every other list answers through its twin as well.
    for (const char* path :
         {"GetJSONListaOperador/x/1/T/0/0", "GetJSONListaModulo/x/1/T/0/0",
          "GetJSONListaParametro/LOGISTICA", "GetJSONListaDadosBasico/x/1",
          "GetJSONListaDinamico/x/1", "GetJSONListaPagamento/x/1/T/0/0",
          "GetJSONListaServico/x/1/T/0/0", "GetJSONListaStatusCancela/x/1/T/0/0"}) {
        // Each twin only has to answer 200 with an object as its first result; the row contents
        // are left to the shared list walk.
        SCOPED_TRACE(path);
        r = get(path);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_TRUE(boost::json::parse(r.body).at("result").at(0).is_object()) << r.body;
    }
}

}  // namespace
}  // namespace dero::methods::lists::test
