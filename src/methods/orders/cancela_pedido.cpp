/*
 * Wraps two stored procedures whose arguments go by position, each turned into a text db::Value.
 * CancelaPedido passes six inputs on the module's connection and reads a refusal message from
 * position 6. F_Movimenta_Numero_de_Serie passes eighteen inputs on the connection the caller
 * supplies and reads nothing back. Both catch db::DatabaseError, log its text through client_text
 * and return false instead of raising.
 */
#include "methods/orders/cancela_pedido.hpp"

#include "db/error.hpp"
#include "log/client_text.hpp"

namespace dero::methods::orders {

namespace {

// An empty view still goes as an empty text value, not as null.
db::Value text(std::string_view value) {
    return db::Value(std::string(value));
}

// Empty becomes a default db::Value, which the procedure receives as null.
db::Value text_or_null(const std::string& value) {
    return value.empty() ? db::Value() : text(value);
}

}  // namespace

bool CancelaPedido(server::session::ServerModule& module, std::string_view vTipo,
                   std::string_view vCodigo, std::string_view vSeq, std::string_view vStatus,
                   std::string_view vOperador, std::string_view vObservacao) {
    try {
        db::StoredProcedure procedure(module.connection(), "PCK_GESTAO_WEB.P_CANCELA_PEDIDO");
        procedure.set(0, text(vTipo));
        procedure.set(1, text(vCodigo));
        procedure.set(2, text(vSeq));
        procedure.set(3, text(vStatus));
        // Positions follow the procedure's parameters, not this function's argument order.
        // Swapping these two lines would swap the note and the operator.
        procedure.set(4, text(vObservacao));  // the note comes before the operator
        procedure.set(5, text(vOperador));
        procedure.execute();
        // Position 6 is the procedure's output. Null means the cancellation was accepted, and only
        // then is the success line logged.
        const db::Value& erro = procedure.get(6);
        if (!erro.is_null()) {
            module.log("Erro: CancelaPedido - " + log::client_text(erro.to_text()));
            return false;
        }
        module.log("Cancelando pedido: Tipo: " + log::client_text(vTipo) +
                   " - Código: " + log::client_text(vCodigo));
        return true;
    } catch (const db::DatabaseError& e) {
        module.log("Erro: CancelaPedido - " + log::client_text(e.what()));
        return false;
    }
}

// vOBSERVACAO is declared among the first fields but goes last, at position 17. The optional
// fields pass through text_or_null.
bool F_Movimenta_Numero_de_Serie(server::session::ServerModule& module, db::Connection& vConexao,
                                 const MovimentoNumeroSerie& m) {
    try {
        db::StoredProcedure procedure(vConexao, "PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE");
        procedure.set(0, text(m.vNREG_NUMERO_SERIE));
        procedure.set(1, text(m.vTIPO_MOV));
        procedure.set(2, text(m.vID));
        procedure.set(3, text(m.vCD_ESTOQUE));
        procedure.set(4, text_or_null(m.vCD_CLIENTE));
        procedure.set(5, text(m.vCHAVE));
        procedure.set(6, text(m.vSEQUENCIA));
        procedure.set(7, text(m.vTIPO));
        procedure.set(8, text(m.vCD_OPERADOR));
        procedure.set(9, text_or_null(m.vNR_LOTE));
        procedure.set(10, text_or_null(m.vNREG_CONF));
        procedure.set(11, text_or_null(m.vCD_ITENS_PROD));
        procedure.set(12, text_or_null(m.vNREG_ENDERECAMENTO));
        procedure.set(13, text_or_null(m.vNREG_ENDERECAMENTO_SAIDA));
        procedure.set(14, text_or_null(m.vCD_OPERADOR_SAIDA_CTL));
        procedure.set(15, text_or_null(m.vCHAVE_DEST_CTL));
        procedure.set(16, text_or_null(m.vSEQ_DEST_CTL));
        procedure.set(17, text(m.vOBSERVACAO));
        procedure.execute();
        // True means only that the procedure ran without a database error; no output is read.
        return true;
    } catch (const db::DatabaseError& e) {
        module.log("Erro: F_Movimenta_Numero_de_Serie - " + log::client_text(e.what()));
        return false;
    }
}

}  // namespace dero::methods::orders
