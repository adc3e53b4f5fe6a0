/*
 * Seeds the demo database with its own small set of carriers, customers, documents, deliveries,
 * items, volumes, a pickup request and vehicles, and then starts an in-process server that carries
 * only the deliveries method table. get and post send requests to that server's HTTP port under
 * one fixed REST prefix. rows and field unpack the reply shape
 * {"result":[{"fields":{"<array>":[{"fields":{...}},...]}}]} into plain objects or one string per
 * object. scalar reads the first value of a query against the same database the server serves. The
 * constructor inserts all rows with run() before it creates the server, and get and post can only
 * be called once the server exists.
 */
#include "methods/deliveries/delivery_fixture.hpp"

#include "methods/deliveries/deliveries.hpp"

namespace dero::methods::deliveries::test {

namespace json = boost::json;

namespace {
// Every request path is appended to this prefix, so get("GetJSONListaLogistica/x/990/A/0/0")
// requests "/datasnap/rest/TServerMethods1/GetJSONListaLogistica/x/990/A/0/0".
const std::string kBase = "/datasnap/rest/TServerMethods1/";
}

// The rows cover the cases the tests check: an inactive carrier (991), a carrier without a
// password (992), a customer without any address (990003), a customer with both a commercial and a
// delivery address (990002), a stock exit note of 300 characters, a fractional quantity (2.5), and
// a NULL check number. Several rows are inserted in the reverse of their key order: 99502 before
// 99501, 99012 before 99011, and volume 99102 before 99101. A test that expects key order
// therefore does not pass merely because of insertion order.
DeliveryWorld::DeliveryWorld() {
    // Each statement runs on its own, in the order listed; a failure in run() surfaces during
    // fixture construction, before any test body runs.
    for (const char* sql : {
             "INSERT INTO TRANSPORTADORA (CD_TRANSPORTADORA, NO_TRANSPORTADORA, ABREVIADO_MOBILE,"
             " SENHA_MOBILE, AO_PERMITE_DESIGNAR, ATIVO) VALUES (990, 'Rápido', 'RAP', 'abc', 'S',"
             " 'S')",
             "INSERT INTO TRANSPORTADORA (CD_TRANSPORTADORA, NO_TRANSPORTADORA, SENHA_MOBILE,"
             " ATIVO) VALUES (991, 'Parado', 'x', 'N')",
             "INSERT INTO TRANSPORTADORA (CD_TRANSPORTADORA, NO_TRANSPORTADORA, ATIVO)"
             " VALUES (992, 'Sem senha', 'S')",
             "INSERT INTO FORNECEDOR (CD_FORNECEDOR, DS_FORNECEDOR, CIDADE) VALUES (99001,"
             " 'Fornecedor Um', 'Campinas')",
             "INSERT INTO FORNECEDOR (CD_FORNECEDOR, DS_FORNECEDOR) VALUES (99002,"
             " 'Fornecedor Dois')",
             "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, SOBRENOME, APELIDO, TP_CLIENTE)"
             " VALUES (990001, 'Padaria', 'Sol', 'Sol', 1)",
             "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, SOBRENOME, TP_CLIENTE, CD_FORNECEDOR)"
             " VALUES (990002, 'Mercado', 'Lua', 1, 99002)",
             "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, SOBRENOME, TP_CLIENTE)"
             " VALUES (990003, 'Sem', 'Endereço', 1)",
             "INSERT INTO ENDERECO (NREG, CD_CLIENTE, TP_ENDERECO, DS_ENDERECO, NR_ENDERECO,"
             " BAIRRO, CIDADE) VALUES (99101, 990001, 1, 'Rua A', '10', 'Centro', 'Campinas')",
             "INSERT INTO ENDERECO (NREG, CD_CLIENTE, TP_ENDERECO, DS_ENDERECO)"
             " VALUES (99102, 990002, 1, 'Rua B')",
             "INSERT INTO ENDERECO (NREG, CD_CLIENTE, TP_ENDERECO, DS_ENDERECO)"
             " VALUES (99103, 990002, 2, 'Rua C')",
             "INSERT INTO ORCAMENTO (CD_ORCAMENTO, CD_SEQUENCIA, DT_ORCAMENTO, CD_CLIENTE,"
             " NREG_ENDERECO_ICMS, CD_CLI_FORNECEDOR, OBSERVACAO) VALUES (99501, 1, SYSDATE,"
             " 990001, 99101, 99001, 'Obs orçamento')",
             "INSERT INTO VENDAS_BALCAO (NR_VENDA, DATA, CD_CLIENTE, NREG_ENDERECO_ENTREGA)"
             " VALUES (99601, SYSDATE, 990001, 99101)",
             "INSERT INTO SAIDA_ESTOQUE (NR_SAIDA, CD_ESTOQUE, CD_CLIENTE, DATA, OBSERVACAO)"
             " VALUES (99701, 1, 990002, SYSDATE, RPAD('S', 300, 'x'))",
             "INSERT INTO FORNECEDOR (CD_FORNECEDOR, DS_FORNECEDOR) VALUES (99003,"
             " 'Fornecedor Filial')",
             "INSERT INTO EMPRESA (ID, NOME_EMPRESA, CD_FORNECEDOR) VALUES (990, 'Filial', 99003)",
             "INSERT INTO ESTOQUE (CD_ESTOQUE, DESCRICAO, ID) VALUES (990, 'Depósito', 990)",
             "INSERT INTO TRANSFERENCIA_ESTOQUE (NR_TRANSFERENCIA, CD_ESTOQUE_ORIGEM,"
             " CD_ESTOQUE_DESTINO, DATA) VALUES (99801, 1, 990, SYSDATE)",
             "INSERT INTO LOGISTICA (CD_LOGISTICA, TIPO_VENDA, NR_VENDA, CD_SEQ, STATUS,"
             " CD_CLIENTE, CD_TRANSPORTADORA, OBS_DESIG, CD_RETIRADA) VALUES (99001, 'O', 99501,"
             " 1, 'D', 990001, 990, 'Nota 1', 99901)",
             "INSERT INTO LOGISTICA (CD_LOGISTICA, TIPO_VENDA, NR_VENDA, STATUS, CD_CLIENTE,"
             " CD_TRANSPORTADORA) VALUES (99002, 'V', 99601, 'D', 990001, 990)",
             "INSERT INTO LOGISTICA (CD_LOGISTICA, TIPO_VENDA, NR_VENDA, STATUS, CD_CLIENTE,"
             " CD_TRANSPORTADORA, OBS_DESIG) VALUES (99003, 'SE', 99701, 'D', 990002, 990,"
             " 'Nota 3')",
             "INSERT INTO LOGISTICA (CD_LOGISTICA, TIPO_VENDA, NR_VENDA, CD_SEQ, STATUS,"
             " CD_CLIENTE) VALUES (99004, 'O', 99501, 1, 'P', 990001)",
             "INSERT INTO LOGISTICA (CD_LOGISTICA, TIPO_VENDA, NR_VENDA, STATUS, CD_CLIENTE,"
             " CD_TRANSPORTADORA) VALUES (99005, 'T', 99801, 'D', 990003, 990)",
             // Items: budget line 99501 sold 10 of DL-1, of which delivery 99004 (also
             // type 'C') carries 3 and 1 came back, so 99001 (QTD not set) delivers 6.
             "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO) VALUES ('DL-1', 'Produto Um')",
             "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO) VALUES ('DL-2', 'Produto Dois')",
             "INSERT INTO PECAS_ORCAMENTO (NREG, CD_ORCAMENTO, CD_SEQUENCIA_ORC, CD_SEQUENCIA,"
             " CD_PRODUTO, QUANTIDADE) VALUES (99502, 99501, 1, 2, 'DL-2', 4)",
             "INSERT INTO PECAS_ORCAMENTO (NREG, CD_ORCAMENTO, CD_SEQUENCIA_ORC, CD_SEQUENCIA,"
             " CD_PRODUTO, QUANTIDADE) VALUES (99501, 99501, 1, 1, 'DL-1', 10)",
             "INSERT INTO ITENS_SAIDA_ESTOQUE (NREG, NR_SAIDA, CD_PRODUTO, QUANTIDADE)"
             " VALUES (99701, 99701, 'DL-1', 2.5)",
             "INSERT INTO ITENS_LOGISTICA (CD_ITEM_LOGISTICA, CD_LOGISTICA, CD_ITEM, QTD,"
             " NREG_ITENS, NREG_CONFERENCIA) VALUES (99012, 99001, 'DL-2', 4, 99502, NULL)",
             "INSERT INTO ITENS_LOGISTICA (CD_ITEM_LOGISTICA, CD_LOGISTICA, CD_ITEM, QTD,"
             " NREG_ITENS, NREG_CONFERENCIA) VALUES (99011, 99001, 'DL-1', NULL, 99501, 501)",
             "INSERT INTO ITENS_LOGISTICA (CD_ITEM_LOGISTICA, CD_LOGISTICA, CD_ITEM, QTD,"
             " NREG_ITENS, NREG_CONFERENCIA) VALUES (99041, 99004, 'DL-1', 3, 99501, 504)",
             "INSERT INTO ITENS_LOGISTICA (CD_ITEM_LOGISTICA, CD_LOGISTICA, CD_ITEM, QTD,"
             " NREG_ITENS, NREG_CONFERENCIA) VALUES (99031, 99003, 'DL-1', 2.5, 99701, 0)",
             "INSERT INTO DEVOLUCAO (NREG, TIPO, CHAVE_ORI, CD_PRODUTO, QTD) VALUES (99001, 'O',"
             " 99501, 'DL-1', 1)",
             // Volumes: 99001 has two, the second empty; label VOL-S is on 99003 and 99004.
             "INSERT INTO VOLUME_LOGISTICA (CD_VOLUME_LOGISTICA, CD_LOGISTICA, NR_VOLUME,"
             " CODIGO_BARRA) VALUES (99102, 99001, 2, 'VOL-B')",
             "INSERT INTO VOLUME_LOGISTICA (CD_VOLUME_LOGISTICA, CD_LOGISTICA, NR_VOLUME,"
             " CODIGO_BARRA) VALUES (99101, 99001, 1, 'VOL-A')",
             "INSERT INTO VOLUME_LOGISTICA (CD_VOLUME_LOGISTICA, CD_LOGISTICA, NR_VOLUME,"
             " CODIGO_BARRA) VALUES (99103, 99003, 1, 'VOL-S')",
             "INSERT INTO VOLUME_LOGISTICA (CD_VOLUME_LOGISTICA, CD_LOGISTICA, NR_VOLUME,"
             " CODIGO_BARRA) VALUES (99104, 99004, 1, 'VOL-S')",
             "INSERT INTO VOLUME_ITENS_LOGISTICA (CD_VOLUME_ITENS_LOGISTICA, CD_VOLUME_LOGISTICA,"
             " CD_ITEM_LOGISTICA, QUANTIDADE) VALUES (99112, 99101, 99012, 1)",
             "INSERT INTO VOLUME_ITENS_LOGISTICA (CD_VOLUME_ITENS_LOGISTICA, CD_VOLUME_LOGISTICA,"
             " CD_ITEM_LOGISTICA, QUANTIDADE) VALUES (99111, 99101, 99011, 2)",
             "INSERT INTO VOLUME_ITENS_LOGISTICA (CD_VOLUME_ITENS_LOGISTICA, CD_VOLUME_LOGISTICA,"
             " CD_ITEM_LOGISTICA, QUANTIDADE) VALUES (99131, 99103, 99031, 2.5)",
             // The request's own delivery (made by the database) is 99006.
             "INSERT INTO RETIRADA_PEDIDO (NREG, CD_CLIENTE, CHAVE, SEQUENCIA, TIPO, NO_CLIENTE,"
             " CPF, DATA_CADASTRO, CD_OPERADOR, CD_TRANSPORTADORA) VALUES (99901, 990001, 99501,"
             " 1, 'O', 'Recebedor', '', SYSDATE, 1, 990)",
             "INSERT INTO MARCAS (CD_MARCA, DS_MARCA) VALUES (990, 'Fiat')",
             "INSERT INTO MODELOS (CD_MODELO, DS_MODELO) VALUES (990, 'Uno')",
             "INSERT INTO VEICULO (NREG, PLACA, CD_MARCA, CD_MODELO) VALUES (9901, 'ABC1234', 990,"
             " 990)",
             "INSERT INTO VEICULO (NREG, PLACA, CD_MODELO) VALUES (9902, 'XYZ9876', 990)",
             "INSERT INTO MOTORISTA (NREG, CD_TRANSPORTADORA, NREG_VEICULO) VALUES (99001, 990,"
             " 9901)",
             "INSERT INTO MOTORISTA (NREG, CD_TRANSPORTADORA, NREG_VEICULO) VALUES (99002, 990,"
             " 9902)",
         })
        run(sql);
    // The server is held in an optional so it can be created here, after the seed rows exist. The
    // lambda binds only the deliveries methods into its table, and context() gives it the same
    // working folder and database the fixture uses.
    server_.emplace([](server::rpc::MethodTable& table) { bind_deliveries_methods(table); },
                    context());
}

::dero::test::HttpResponse DeliveryWorld::get(const std::string& path) {
    ::dero::test::HttpClient client(server_->http_port());
    // A new client is made for each call and connected to the server's port; server_ is
    // dereferenced without a check, which relies on the constructor having emplaced it.
    return client.get(kBase + path);
}

::dero::test::HttpResponse DeliveryWorld::post(const std::string& method, const std::string& body) {
    ::dero::test::HttpClient client(server_->http_port());
    // Same as get, but with a POST that carries the body unchanged to the method's path under the
    // prefix.
    return client.request("POST", kBase + method, body);
}

json::array DeliveryWorld::rows(const ::dero::test::HttpResponse& reply, const std::string& array) {
    // EXPECT_EQ records the failure but lets the test continue, so the next check returns an empty
    // list instead of trying to parse an error body as JSON.
    EXPECT_EQ(reply.status, 200) << reply.body;
    if (reply.status != 200)
        return {};
    // json::parse throws on malformed text, and at() or as_array() throw if the reply lacks
    // "result" or it is not an array, so a reply of an unexpected shape ends the test with an
    // exception.
    const json::value v = json::parse(reply.body);
    // A window that starts past the end comes back as {"result":[null]}; that single null becomes
    // an empty list here rather than an error.
    const json::value& list = v.at("result").as_array().at(0);
    if (list.is_null())
        return {};
    json::array objects;
    // Each element of the named array wraps its data in a "fields" object; only that inner object
    // is kept, in reply order.
    for (const auto& o : list.at("fields").at(array).as_array())
        objects.push_back(o.at("fields"));
    return objects;
}

std::vector<std::string> DeliveryWorld::field(const ::dero::test::HttpResponse& reply,
                                              const std::string& array, const std::string& name) {
    std::vector<std::string> values;
    // A non-200 reply or a null list gives an empty vector. as_string throws if the named field is
    // absent or not a JSON string.
    for (const auto& o : rows(reply, array))
        values.emplace_back(o.at(name).as_string());
    return values;
}

// The query goes straight to the database with column(), not through HTTP.
std::string DeliveryWorld::scalar(const std::string& sql, const db::Binds& binds) {
    const auto values = column(sql, binds);
    // No rows gives an empty string, so "no row" and "a row whose first value is empty" cannot be
    // told apart here.
    return values.empty() ? std::string() : values.front();
}

}  // namespace dero::methods::deliveries::test
