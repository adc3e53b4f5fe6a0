/*
 * Tests GetListaCliente against a database prepared by ListDatabase, checking its results against
 * the tables or against GetListaClientePorLinha. Mode "T" returns one TCliente that carries only
 * the count. Mode "I" returns customers from position inicio to fim, and any other mode returns
 * every customer. The walk-in customer named by the COD_CLIENTE_CONSUMIDOR parameter joins every
 * operator's list. An operator code that is not a number throws BadArgument before anything is
 * logged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "errors/error_kind.hpp"

#include "methods/lists/list_fixture.hpp"
#include "methods/lists/master_data_lists.hpp"

namespace dero::methods::lists::test {
namespace {

using transfer::TCliente;
using transfer::TListaCliente;

// Returns no codes when the call gave no list.
std::vector<std::string> codes(const std::optional<TListaCliente>& list) {
    std::vector<std::string> out;
    if (list)
        for (const auto& c : list->FListaCliente)
            out.push_back(c.FCd_Cliente);
    return out;
}

class ClienteList : public ListDatabase {
  protected:
    // The empty string is passed as GetListaCliente's second argument.
    std::optional<TListaCliente> call(const std::string& operador, const std::string& tipo,
                                      std::int64_t inicio = 0, std::int64_t fim = 0) {
        return GetListaCliente(module(), "", operador, tipo, inicio, fim);
    }

    // The customers operator 1 may serve, by code, from the tables themselves.
    std::vector<std::string> expected_codes(const std::string& operador) {
        // Customers linked to the operator for mobile use, plus the walk-in customer 1. UNION
        // removes duplicates, such as a customer in two categories, and ORDER BY 1 gives code
        // order.
        auto rows = column(
            "SELECT DISTINCT CO.CD_CLIENTE FROM CLIENTE_CATEGORIA_OPERADOR CO"
            " WHERE CO.CD_OPERADOR = :OP AND CO.AO_MOBILE = 'S'"
            " UNION SELECT 1 FROM DUAL ORDER BY 1",
            {{"OP", operador}});
        return rows;
    }
};

TEST_F(ClienteList, CountMatchesWhatTheWindowsDeliverInCodeOrder) {
    const auto expected = expected_codes("1");
    // More than three customers are needed so the walk below spans more than one window.
    ASSERT_GT(expected.size(), 3u);

    const auto count = call("1", "T");
    ASSERT_TRUE(count);
    // Mode T gives a single TCliente whose only set field is FQtd_Registro.
    ASSERT_EQ(count->FListaCliente.size(), 1u);
    TCliente only_count;
    only_count.FQtd_Registro = std::to_string(expected.size());
    EXPECT_EQ(count->FListaCliente[0], only_count);

    // Consecutive windows of 3 deliver every customer once, in code order,
    // the walk-in customer (1) first.
    std::vector<std::string> walked;
    const auto total = static_cast<std::int64_t>(expected.size());
    // Windows 1–3, 4–6 and so on, inclusive at both ends. With 7 customers the last window, 7–9,
    // holds min(3, 7-7+1) = 1.
    for (std::int64_t first = 1; first <= total; first += 3) {
        const auto window = call("1", "I", first, first + 2);
        ASSERT_TRUE(window) << first;
        EXPECT_EQ(window->FListaCliente.size(),
                  static_cast<std::size_t>(std::min<std::int64_t>(3, total - first + 1)));
        for (const auto& c : window->FListaCliente) {
            walked.push_back(c.FCd_Cliente);
            EXPECT_EQ(c.FQtd_Registro, "");
        }
    }
    EXPECT_EQ(walked, expected);

    // Past the end: no list. Any mode other than T and I: everything at once.
    EXPECT_FALSE(call("1", "I", total + 1, total + 10));
    // Lower-case "t" and "i" count as other modes, so the 5–6 bounds are ignored and every
    // customer is returned.
    for (const char* tipo : {"", "X", "t", "i"}) {
        SCOPED_TRACE(tipo);
        EXPECT_EQ(codes(call("1", tipo, 5, 6)), expected);
    }
}

TEST_F(ClienteList, OperatorWithoutCustomersGetsTheWalkInCustomer) {
    // Names customer 1 so its walk-in fields can be checked.
    run("UPDATE CLIENTE SET NO_CLIENTE = 'CONSUMIDOR', SOBRENOME = 'FINAL', TP_CLIENTE = 1"
        " WHERE CD_CLIENTE = 1");
    // Operator 950 has no customer rows at all.
    run("INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE) VALUES (950, 'Novo', 'S')");

    const auto count = call("950", "T");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->FListaCliente.at(0).FQtd_Registro, "1");

    const auto list = call("950", "I", 1, 10);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->FListaCliente.size(), 1u);
    const auto& walk_in = list->FListaCliente[0];
    EXPECT_EQ(walk_in.FCd_Cliente, "1");
    // The walk-in customer gets category -1 and its name plus surname as the category description,
    // and it is marked "S".
    EXPECT_EQ(walk_in.FCd_Categoria, "-1");
    EXPECT_EQ(walk_in.FDs_Categoria, "CONSUMIDOR FINAL");
    EXPECT_EQ(walk_in.FConsumidorFinal, "S");
    EXPECT_EQ(walk_in.FNome_Cliente, "CONSUMIDOR FINAL");

    // Every other customer carries "N" and its own category.
    const auto all = call("1", "");
    ASSERT_TRUE(all);
    for (const auto& c : all->FListaCliente) {
        SCOPED_TRACE(c.FCd_Cliente);
        EXPECT_EQ(c.FConsumidorFinal, c.FCd_Cliente == "1" ? "S" : "N");
        EXPECT_EQ(c.FCd_Categoria == "-1", c.FCd_Cliente == "1");
    }

    // Without the walk-in parameter an operator without customers gets no list.
    run("DELETE FROM PARAMETRO WHERE CHAVE = 'COD_CLIENTE_CONSUMIDOR'");
    // Without the parameter, 950's window has nothing, so there is no list and the count is "0".
    EXPECT_FALSE(call("950", "I", 1, 10));
    EXPECT_EQ(call("950", "T")->FListaCliente.at(0).FQtd_Registro, "0");
}

TEST_F(ClienteList, OperatorCodeThatIsNotANumberIsRefusedBeforeAnyStatement) {
    // Blank, non-digit, hexadecimal, decimal and 20-digit values, the last being beyond the int64
    // range, are all refused.
    const std::string refused[] = {"",
                                   " ",
                                   "abc",
                                   "1 OR 1=1",
                                   "1) UNION SELECT * FROM OPERADOR --",
                                   "0x10",
                                   "1.5",
                                   "99999999999999999999"};
    for (const auto& operador : refused) {
        SCOPED_TRACE(operador);
        for (const char* tipo : {"T", "I", ""}) {
            // Each mode must throw BadArgument, with "operador" in the message.
            try {
                call(operador, tipo, 1, 10);
                ADD_FAILURE() << "accepted";
            } catch (const Error& e) {
                EXPECT_EQ(e.kind(), ErrorKind::BadArgument);
                EXPECT_NE(std::string(e.what()).find("operador"), std::string::npos) << e.what();
            }
        }
    }
    // The refusal comes before any logging.
    EXPECT_TRUE(log_lines().empty());

    // Blanks and a plus sign around a number are the number.
    EXPECT_EQ(codes(call(" +1 ", "")), codes(call("1", "")));
}

// The children of a window come from one statement per kind; every customer
// must get exactly what its own statements would give it.
TEST_F(ClienteList, WindowChildrenEqualThePerCustomerStatements) {
    // Customer 900001: an address with and one without a number, a contact;
    // it is in two categories of operator 1, so two rows share its children.
    run("INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, SOBRENOME, TP_CLIENTE) VALUES "
        "(900001, 'Teste', 'Dois', 1)");
    // Two categories of operator 1 give customer 900001 two rows, and both must carry its
    // children.
    run("INSERT INTO CLIENTE_CATEGORIA_OPERADOR (CD_CLIENTE, CD_CATEGORIA, CD_OPERADOR, AO_MOBILE)"
        " VALUES (900001, 1, 1, 'S')");
    run("INSERT INTO CLIENTE_CATEGORIA_OPERADOR (CD_CLIENTE, CD_CATEGORIA, CD_OPERADOR, AO_MOBILE)"
        " VALUES (900001, 2, 1, 'S')");
    run("INSERT INTO ENDERECO (NREG, CD_CLIENTE, TP_ENDERECO, DS_ENDERECO, NR_ENDERECO, CIDADE) "
        "VALUES (990001, 900001, 1, 'Rua A', '12', 'Campinas')");
    run("INSERT INTO ENDERECO (NREG, CD_CLIENTE, TP_ENDERECO, DS_ENDERECO, CIDADE) "
        "VALUES (990002, 900001, 2, 'Rua B', 'Santos')");
    run("INSERT INTO CONTATO (NREG, CD_CLIENTE, NO_CONTATO, RAMAL) "
        "VALUES (990001, 900001, 'Ana', '12')");

    const auto all = call("1", "");
    // The window path must equal the per-customer statements field for field.
    const auto per_row = GetListaClientePorLinha(module(), "", "1", "", 0, 0);
    ASSERT_TRUE(all);
    EXPECT_EQ(all, per_row);

    std::vector<const TCliente*> rows;
    for (const auto& c : all->FListaCliente)
        if (c.FCd_Cliente == "900001")
            rows.push_back(&c);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto* c : rows) {
        ASSERT_EQ(c->FEnderecoCliente.size(), 2u);
        // A number is joined to the street with ", ", and an address without one keeps just the
        // street.
        EXPECT_EQ(c->FEnderecoCliente[0].FDs_Endereco, "Rua A, 12");
        EXPECT_EQ(c->FEnderecoCliente[0].FCd_Endereco, "990001");
        EXPECT_EQ(c->FEnderecoCliente[1].FDs_Endereco, "Rua B");
        EXPECT_EQ(c->FEnderecoCliente[1].FTp_Endereco, "2");
        ASSERT_EQ(c->FContatoCliente.size(), 1u);
        EXPECT_EQ(c->FContatoCliente[0].FNo_Contato, "Ana");
        EXPECT_EQ(c->FContatoCliente[0].FRamal, "12");
    }

    // Every operator's windows, compared with the per-customer way.
    for (const auto& operador : column("SELECT CD_OPERADOR FROM OPERADOR ORDER BY 1")) {
        SCOPED_TRACE(operador);
        // Windows 1–5 and 4–8 overlap, so customers at positions 4 and 5 are compared in both.
        for (std::int64_t first : {1, 4}) {
            EXPECT_EQ(call(operador, "I", first, first + 4),
                      GetListaClientePorLinha(module(), "", operador, "I", first, first + 4));
        }
    }
}

TEST_F(ClienteList, LogLinesOfACountAndOfAWindow) {
    run("INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, AO_MOBILE) VALUES (950, 'Novo', 'S')");
    run("INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, SOBRENOME, TP_CLIENTE) VALUES "
        "(900001, 'José', 'Araújo', 1)");
    run("INSERT INTO CLIENTE_CATEGORIA_OPERADOR (CD_CLIENTE, CD_CATEGORIA, CD_OPERADOR, AO_MOBILE)"
        " VALUES (900001, 1, 950, 'S')");
    run("UPDATE CLIENTE SET NO_CLIENTE = 'CONSUMIDOR', SOBRENOME = 'FINAL' WHERE CD_CLIENTE = 1");

    call("950", "T");
    // The total is 2: customer 900001 and the walk-in customer.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"Preparando para receber clientes. Total: 2",
                                                     "Cliente - Processo Finalizado.",
                                                     "----------------------------"}));
    clear_log();
    call("950", "I", 1, 2);
    // One "Obtendo" line per customer, in window order, using name and surname.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "Obtendo Cliente: CONSUMIDOR FINAL", "Obtendo Cliente: José Araújo",
                               "Cliente - Processo Finalizado.", "----------------------------"}));
}

}  // namespace
}  // namespace dero::methods::lists::test
