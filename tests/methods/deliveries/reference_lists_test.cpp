// The carrier's reference lists over HTTP: what each lists for carrier 990
// of the delivery world, counts and windows, and the log of one call.

#include <gtest/gtest.h>

#include <algorithm>

#include "methods/deliveries/delivery_fixture.hpp"

namespace dero::methods::deliveries::test {
namespace {

using ReferenceLists = DeliveryWorld;

struct ListCase {
    std::string subject;  // GetJSONLista<subject>
    std::string array;
    std::string key;
    std::vector<std::string> keys;  // for carrier 990, in order
};

// One row per customer and per address however many deliveries share them;
// the transfer's customer has no address, so only the address list leaves
// its delivery out; the stock exit's address is its customer's delivery
// address; the suppliers are the budget's, the stock exit customer's and
// the transfer's destination company's, the counter sale names none; the
// vehicle without make is left out.
const std::vector<ListCase> kLists = {
    {"ClienteLogistica", "FListaCliente", "FCd_Cliente", {"990001", "990002", "990003"}},
    {"Endereco_Logistica", "FListaEndereco_Logistica", "FCd_Endereco", {"99101", "99103"}},
    {"FornecedorLogistica", "FListaFornecedor", "FCd_Fornecedor", {"99001", "99002", "99003"}},
    {"VeiculoTransportadora", "FListaVeiculoTransportadora", "FNreg_Veiculo", {"9901"}},
};

TEST_F(ReferenceLists, RowsCountAndWindowsOfCarrier) {
    for (const auto& c : kLists) {
        SCOPED_TRACE(c.subject);
        const std::string method = "GetJSONLista" + c.subject + "/x/990/";
        EXPECT_EQ(field(get(method + "A/0/0"), c.array, c.key), c.keys);
        EXPECT_EQ(field(get(method + "T/0/0"), c.array, "FQtd_Registro"),
                  std::vector<std::string>{std::to_string(c.keys.size())});
        std::vector<std::string> windowed;
        for (std::size_t first = 1; first <= c.keys.size(); ++first) {
            auto one =
                field(get(method + "I/" + std::to_string(first) + "/" + std::to_string(first)),
                      c.array, c.key);
            windowed.insert(windowed.end(), one.begin(), one.end());
        }
        EXPECT_EQ(windowed, c.keys);
        const auto past = std::to_string(c.keys.size() + 1);
        EXPECT_EQ(get(method + "I/" + past + "/" + past).body, R"({"result":[null]})");
        // A carrier without deliveries or vehicles.
        EXPECT_EQ(get("GetLista" + c.subject + "/x/992/A/0/0").body, R"({"result":[null]})");
        EXPECT_EQ(field(get("GetLista" + c.subject + "/x/992/T/0/0"), c.array, "FQtd_Registro"),
                  std::vector<std::string>{"0"});
    }
}

TEST_F(ReferenceLists, RowContents) {
    const auto customers = rows(get("GetJSONListaClienteLogistica/x/990/A/0/0"), "FListaCliente");
    ASSERT_EQ(customers.size(), 3u);
    EXPECT_EQ(customers[0].at("FNome_Cliente"), "Padaria Sol");
    EXPECT_EQ(customers[0].at("FApelido"), "Sol");
    EXPECT_EQ(customers[0].at("FCd_Categoria"), "");

    const auto addresses =
        rows(get("GetJSONListaEndereco_Logistica/x/990/A/0/0"), "FListaEndereco_Logistica");
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_EQ(addresses[0].at("FDs_Endereco"), "Rua A, 10");
    EXPECT_EQ(addresses[0].at("FDs_Tipo_Endereco"), "Comercial");
    EXPECT_EQ(addresses[1].at("FDs_Endereco"), "Rua C");
    EXPECT_EQ(addresses[1].at("FTp_Endereco"), "2");

    const auto vehicles =
        rows(get("GetJSONListaVeiculoTransportadora/x/990/A/0/0"), "FListaVeiculoTransportadora");
    ASSERT_EQ(vehicles.size(), 1u);
    EXPECT_EQ(vehicles[0].at("FDescricao"), "ABC1234 - Fiat Uno");
    EXPECT_EQ(vehicles[0].at("FCd_Transportadora"), "990");
}

// Every active carrier with a password, whoever asks, in code order so that
// windows cut the same list.
TEST_F(ReferenceLists, CarriersActiveWithPassword) {
    const auto all = get("GetJSONListaTransportadora/x/1/A/0/0");
    const auto codes = field(all, "FListaTransportadora", "FCd_Transportadora");
    const auto expected = column(
        "SELECT CD_TRANSPORTADORA FROM TRANSPORTADORA WHERE ATIVO = 'S' AND SENHA_MOBILE"
        " IS NOT NULL ORDER BY CD_TRANSPORTADORA");
    EXPECT_EQ(codes, expected);
    EXPECT_NE(std::find(codes.begin(), codes.end(), "990"), codes.end());
    EXPECT_EQ(std::find(codes.begin(), codes.end(), "991"), codes.end());
    EXPECT_EQ(std::find(codes.begin(), codes.end(), "992"), codes.end());
    for (const auto& o : rows(all, "FListaTransportadora")) {
        if (o.at("FCd_Transportadora") == "990") {
            EXPECT_EQ(o.at("FNo_Abreviado"), "RAP");
            EXPECT_EQ(o.at("FSenha"), "abc");
            EXPECT_EQ(o.at("FPermite_Designar"), "S");
        }
    }
    std::vector<std::string> windowed;
    for (std::size_t first = 1; first <= codes.size(); first += 2) {
        auto part = field(get("GetJSONListaTransportadora/x/1/I/" + std::to_string(first) + "/" +
                              std::to_string(first + 1)),
                          "FListaTransportadora", "FCd_Transportadora");
        windowed.insert(windowed.end(), part.begin(), part.end());
    }
    EXPECT_EQ(windowed, codes);
}

TEST_F(ReferenceLists, LogLines) {
    clear_log();
    get("GetListaFornecedorLogistica/x/990/T/0/0");
    get("GetListaFornecedorLogistica/x/990/I/1/2");
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "Preparando para receber fornecedor. Total: 3",
                               "Fornecedor logística - Processo Finalizado.",
                               "----------------------------",
                               "Obtendo fornecedor logística: Fornecedor Um",
                               "Obtendo fornecedor logística: Fornecedor Dois",
                               "Fornecedor logística - Processo Finalizado.",
                               "----------------------------",
                           }));
}

}  // namespace
}  // namespace dero::methods::deliveries::test
