// PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE: one movement of a serialised unit.

#include "routines/definitions.hpp"
#include "routines/register.hpp"
#include "routines/values.hpp"

namespace dero::demo {
namespace {

// Turns an argument into an integer value, or into NULL when integer_of yields nothing. The NVL
// calls in movimenta then keep the column's current value.
db::Value integer_or_null(const db::Value& value) {
    const auto n = integer_of(value);
    return n ? db::Value(*n) : db::Value();
}

// A blank argument becomes NULL; any other argument is passed on as its text.
db::Value text_or_null(const db::Value& value) {
    return is_blank(value) ? db::Value() : db::Value(text_of(value));
}

// An exit ('S') takes the unit out of stock and ties it to the destination
// document line (CHAVE_DEST_CTL, SEQ_DEST_CTL); an entry ('E') puts it back
// active into the stock location and clears the destination. Every movement
// is recorded in MOVIMENTO_NUMERO_SERIE.
void movimenta(db::Session& session, std::vector<db::Value>& v) {
    // v follows the order of the parameter list in register_stock_procedures. For example, v[0] is
    // V_NREG_NUMERO_SERIE, v[1] is V_TIPO_MOV, v[12] is V_NREG_ENDERECAMENTO and v[17] is
    // V_OBSERVACAO.
    const auto nreg = integer_of(v[0]);
    // Two cases raise the same error 20010, with the argument's text in the message: a key that
    // gives no integer, and an NREG that has no row.
    if (!nreg ||
        session
            .query("SELECT 1 FROM NUMERO_DE_SERIE WHERE NREG = :NREG", {{"NREG", db::Value(*nreg)}})
            .empty()) {
        raise_application_error(20010, "Número de série " + text_of(v[0]) + " não encontrado");
    }
    // The type is compared exactly, so a lowercase 's' or 'e' falls through to the invalid-type
    // error.
    const std::string tipo = text_of(v[1]);
    // V_CD_CLIENTE only replaces the customer when it is filled. For example, a NULL argument
    // leaves a stored 7 as it is. The exit operator, the exit location and the destination are
    // always overwritten, even with NULL.
    if (tipo == "S") {
        session.execute(
            "UPDATE NUMERO_DE_SERIE SET ATIVO = 'N', CD_CLIENTE = NVL(:CLIENTE, CD_CLIENTE), "
            "CD_OPERADOR_SAIDA_CTL = :OPERADOR_SAIDA, NREG_ENDERECAMENTO_SAIDA = "
            ":ENDERECAMENTO_SAIDA, "
            "CHAVE_DEST_CTL = :CHAVE_DEST, SEQ_DEST_CTL = :SEQ_DEST WHERE NREG = :NREG",
            {{"CLIENTE", integer_or_null(v[4])},
             {"OPERADOR_SAIDA", integer_or_null(v[14])},
             {"ENDERECAMENTO_SAIDA", integer_or_null(v[13])},
             {"CHAVE_DEST", integer_or_null(v[15])},
             {"SEQ_DEST", integer_or_null(v[16])},
             {"NREG", db::Value(*nreg)}});
    } else if (tipo == "E") {
        // ID and CD_ESTOQUE keep their old values when their arguments are NULL.
        // NREG_ENDERECAMENTO is always assigned, so a NULL argument clears it.
        session.execute(
            "UPDATE NUMERO_DE_SERIE SET ATIVO = 'S', ID = NVL(:ID, ID), CD_ESTOQUE = NVL(:ESTOQUE, "
            "CD_ESTOQUE), "
            "NREG_ENDERECAMENTO = :ENDERECAMENTO, CHAVE_DEST_CTL = NULL, SEQ_DEST_CTL = NULL, "
            "CD_OPERADOR_SAIDA_CTL = NULL WHERE NREG = :NREG",
            {{"ID", integer_or_null(v[2])},
             {"ESTOQUE", integer_or_null(v[3])},
             {"ENDERECAMENTO", integer_or_null(v[12])},
             {"NREG", db::Value(*nreg)}});
    } else {
        // An invalid type raises before any update or insert, so nothing is recorded for it.
        raise_application_error(20010, "Tipo de movimento de número de série inválido: " + tipo);
    }
    // The history row stores the arguments as given, not the merged values on the unit. For
    // example, an entry with V_CD_ESTOQUE NULL keeps the unit's stock location but logs NULL. The
    // row's NREG comes from the sequence, and the movement time comes from SYSDATE.
    session.execute(
        "INSERT INTO MOVIMENTO_NUMERO_SERIE (NREG, NREG_NUMERO_SERIE, TIPO_MOV, ID, CD_ESTOQUE, "
        "CD_CLIENTE, CHAVE, "
        "SEQUENCIA, TIPO, CD_OPERADOR, OBSERVACAO, CHAVE_DEST_CTL, SEQ_DEST_CTL, DT_MOVIMENTO) "
        "VALUES "
        "(SEQ_MOVIMENTO_NUMERO_SERIE.NEXTVAL, :NREG, :TIPO_MOV, :ID, :ESTOQUE, :CLIENTE, :CHAVE, "
        ":SEQUENCIA, :TIPO, "
        ":OPERADOR, :OBSERVACAO, :CHAVE_DEST, :SEQ_DEST, SYSDATE)",
        {{"NREG", db::Value(*nreg)},
         {"TIPO_MOV", db::Value(tipo)},
         {"ID", integer_or_null(v[2])},
         {"ESTOQUE", integer_or_null(v[3])},
         {"CLIENTE", integer_or_null(v[4])},
         {"CHAVE", text_or_null(v[5])},
         {"SEQUENCIA", integer_or_null(v[6])},
         {"TIPO", text_or_null(v[7])},
         {"OPERADOR", integer_or_null(v[8])},
         {"OBSERVACAO", text_or_null(v[17])},
         {"CHAVE_DEST", integer_or_null(v[15])},
         {"SEQ_DEST", integer_or_null(v[16])}});
}

}  // namespace

// The position of each parameter here fixes its v[] index in movimenta. Inserting or reordering a
// parameter shifts every index that follows it.
void register_stock_procedures(db::sqlite::Routines& routines) {
    routines.add_procedure(procedure("PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE",
                                     {{"V_NREG_NUMERO_SERIE", "NUMBER"},
                                      {"V_TIPO_MOV", "VARCHAR2"},
                                      {"V_ID", "NUMBER"},
                                      {"V_CD_ESTOQUE", "NUMBER"},
                                      {"V_CD_CLIENTE", "NUMBER"},
                                      {"V_CHAVE", "VARCHAR2"},
                                      {"V_SEQUENCIA", "NUMBER"},
                                      {"V_TIPO", "VARCHAR2"},
                                      {"V_CD_OPERADOR", "NUMBER"},
                                      {"V_NR_LOTE", "VARCHAR2"},
                                      {"V_NREG_CONF", "NUMBER"},
                                      {"V_CD_ITENS_PROD", "NUMBER"},
                                      {"V_NREG_ENDERECAMENTO", "NUMBER"},
                                      {"V_NREG_ENDERECAMENTO_SAIDA", "NUMBER"},
                                      {"V_CD_OPERADOR_SAIDA_CTL", "NUMBER"},
                                      {"V_CHAVE_DEST_CTL", "NUMBER"},
                                      {"V_SEQ_DEST_CTL", "NUMBER"},
                                      {"V_OBSERVACAO", "VARCHAR2"}},
                                     movimenta));
}

}  // namespace dero::demo
