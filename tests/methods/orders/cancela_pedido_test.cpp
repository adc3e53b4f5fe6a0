/*
 * Tests CancelaPedido and F_Movimenta_Numero_de_Serie on the order database fixture, which records
 * the values each stored procedure receives and lets a test run a hook before a procedure.
 * CancelaPedido returns true and logs the cancellation when the procedure accepts. When the
 * procedure refuses or a database error occurs, it returns false and logs "Erro: CancelaPedido - "
 * followed by the message, while any other exception reaches the caller. The serial-number
 * movement sends empty optional values as null and, on failure, returns false without touching the
 * caller's transaction.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "db/error.hpp"
#include "methods/orders/cancela_pedido.hpp"
#include "methods/orders/order_fixture.hpp"

namespace dero::methods::orders::test {
namespace {

using ::testing::HasSubstr;

class Cancellation : public OrderDatabase {
  protected:
    // Quotation 970001 is the only document seeded, so other codes and kinds are refused.
    Cancellation() {
        db().execute(
            "INSERT INTO COTACAO (CD_COTACAO, DT_COTACAO, CD_CLIENTE) VALUES (970001, SYSDATE, "
            "900001)");
    }
};

TEST_F(Cancellation, AcceptedAndRefused) {
    // The arguments are kind, code, an empty value, status, operator and note, and the procedure
    // receives the note and operator at positions 4 and 5.
    EXPECT_TRUE(CancelaPedido(module(), "C", "970001", "", "1", "901", "desistiu"));
    EXPECT_EQ(log_lines().back(), "Cancelando pedido: Tipo: C - Código: 970001");
    // The note goes before the operator.
    const auto values = calls_of("P_CANCELA_PEDIDO").at(0).values;
    EXPECT_EQ(values.at(4), db::Value("desistiu"));
    EXPECT_EQ(values.at(5), db::Value("901"));
    // The procedure writes the note and the operator onto the quotation header.
    EXPECT_EQ(scalar("SELECT OBS_CANCELAMENTO || '/' || CD_OPERADOR_CANCELAMENTO FROM COTACAO "
                     "WHERE CD_COTACAO = 970001"),
              db::Value("desistiu/901"));

    struct Case {
        const char* tipo;
        const char* codigo;
        const char* status;
        const char* error;  // what the procedure put in its error output
    };
    // The first refusal depends on the call above having already cancelled 970001. The other two
    // use a code and a kind that do not exist.
    const Case refused[] = {
        {"C", "970001", "1", "Documento já cancelado"},
        {"C", "970002", "1", "Documento C 970002 não encontrado"},
        {"X", "970001", "1", "Tipo de pedido inválido: X"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(CancelaPedido(module(), c.tipo, c.codigo, "", c.status, "901", ""));
        EXPECT_EQ(log_lines().back(), std::string("Erro: CancelaPedido - ") + c.error);
    }
}

TEST_F(Cancellation, DatabaseErrorsAreLoggedOtherErrorsReachTheCaller) {
    // The hook throws a database error before the procedure runs, and CancelaPedido must turn it
    // into a false result and a log line.
    before("P_CANCELA_PEDIDO", [](std::vector<db::Value>&) {
        throw db::DatabaseError("ORA-02291: integrity constraint violated - parent key not found",
                                2291);
    });
    EXPECT_FALSE(CancelaPedido(module(), "C", "970001", "", "1", "901", ""));
    EXPECT_EQ(log_lines().back(),
              "Erro: CancelaPedido - ORA-02291: integrity constraint violated - parent key not "
              "found");

    // Replacing the hook with a non-database exception shows that only database errors are caught.
    before("P_CANCELA_PEDIDO",
           [](std::vector<db::Value>&) { throw std::runtime_error("not a database error"); });
    EXPECT_THROW(CancelaPedido(module(), "C", "970001", "", "1", "901", ""), std::runtime_error);
}

class SerialMovement : public OrderDatabase {
  protected:
    SerialMovement() {
        db().execute(
            "INSERT INTO NUMERO_DE_SERIE (NREG, CD_NUMERO_SERIE, CD_PRODUTO, ID, CD_ESTOQUE) "
            "VALUES (980001, 'SN-1', 'T-1', 901, 901)");
    }

    // Builds an exit movement ("S") for a quotation ("COT") in company and stock 901, filling only
    // the fields the procedure requires.
    static MovimentoNumeroSerie exit_of(const std::string& nreg) {
        MovimentoNumeroSerie m;
        m.vNREG_NUMERO_SERIE = nreg;
        m.vTIPO_MOV = "S";
        m.vID = "901";
        m.vCD_ESTOQUE = "901";
        m.vCHAVE = "5";
        m.vSEQUENCIA = "1";
        m.vTIPO = "COT";
        m.vCD_OPERADOR = "901";
        m.vCHAVE_DEST_CTL = "5";
        m.vSEQ_DEST_CTL = "1";
        return m;
    }
};

TEST_F(SerialMovement, EmptyOptionalValuesAreNull) {
    EXPECT_TRUE(F_Movimenta_Numero_de_Serie(module(), module().connection(), exit_of("980001")));
    const auto values = calls_of("P_MOVIMENTA_NUMERO_DE_SERIE").at(0).values;
    // The procedure takes 18 values. Positions 4 and 9 to 14 are the optional ones left empty and
    // must arrive as null.
    ASSERT_EQ(values.size(), 18u);
    for (std::size_t nullable : {4, 9, 10, 11, 12, 13, 14})
        EXPECT_TRUE(values.at(nullable).is_null()) << nullable;
    // Required ones travel as given, even empty.
    EXPECT_EQ(values.at(17), db::Value(""));
    EXPECT_EQ(values.at(15), db::Value("5"));
    EXPECT_EQ(values.at(8), db::Value("901"));
    // After an exit, the unit is no longer active.
    EXPECT_EQ(scalar("SELECT ATIVO FROM NUMERO_DE_SERIE WHERE NREG = 980001"), db::Value("N"));
}

TEST_F(SerialMovement, FailureLeavesTheCallersTransactionToTheCaller) {
    auto& connection = module().connection();
    // The caller opens its own transaction and makes a change, which must survive the failed
    // movement.
    connection.begin();
    connection.execute("UPDATE NUMERO_DE_SERIE SET NR_LOTE = 'L1' WHERE NREG = 980001");
    // NREG 123 matches no unit, so the procedure fails and the call returns false. The transaction
    // must still be open for the caller to commit.
    EXPECT_FALSE(F_Movimenta_Numero_de_Serie(module(), connection, exit_of("123")));
    EXPECT_THAT(log_lines().back(), HasSubstr("Erro: F_Movimenta_Numero_de_Serie - "));
    EXPECT_THAT(log_lines().back(), HasSubstr("Número de série 123 não encontrado"));
    ASSERT_TRUE(connection.in_transaction());
    connection.commit();
    EXPECT_EQ(scalar("SELECT NR_LOTE FROM NUMERO_DE_SERIE WHERE NREG = 980001"), db::Value("L1"));
}

}  // namespace
}  // namespace dero::methods::orders::test
