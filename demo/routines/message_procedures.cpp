// PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE: an alert to the back office.

#include "routines/definitions.hpp"
#include "routines/register.hpp"
#include "routines/values.hpp"

namespace dero::demo {

// The alert becomes a row of MENSAGEM_AVISO_MOBILE addressed to the operator
// that the parameter named in V_PARAMETRO holds (none when it is not given).
void register_message_procedures(db::sqlite::Routines& routines) {
    // The bodies read v[n] by position in this parameter list, so reordering it changes what each
    // index means.
    routines.add_procedure(procedure(
        "PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE",
        {{"V_CHAVE", "VARCHAR2"},
         {"V_CD_OPERADOR", "NUMBER"},
         {"V_MENSAGEM", "VARCHAR2"},
         {"V_TIPO", "VARCHAR2"},
         {"V_PARAMETRO", "VARCHAR2"},
         {"V_CD_CLIENTE", "NUMBER"}},
        [](db::Session& session, std::vector<db::Value>& v) {
            // A missing message is a call error and raises 20020, rather than being stored.
            if (is_blank(v[2]))
                raise_application_error(20020, "Mensagem não informada");
            const auto operador = integer_of(v[1]);
            // A given operator that is not an integer raises. A blank one stores a NULL origin.
            if (!is_blank(v[1]) && !operador)
                raise_application_error(20020, "Operador inválido: " + text_of(v[1]));
            db::Value destino;
            // V_PARAMETRO names a parameter. Its value, read through F_VERIFICA_PARAMETRO, becomes
            // the destination operator. A non-integer value leaves the destination NULL.
            if (!is_blank(v[4])) {
                const auto to =
                    integer_of(scalar(session, "SELECT F_VERIFICA_PARAMETRO(:CHAVE) FROM DUAL",
                                      {{"CHAVE", db::Value(text_of(v[4]))}}));
                if (to)
                    destino = db::Value(*to);
            }
            // Unlike the operator, a customer that is not an integer is silently stored as NULL.
            const auto cliente = integer_of(v[5]);
            // NREG comes from the sequence, DT_MENSAGEM is SYSDATE and AO_LIDA starts as 'N'. A
            // blank key or type is stored as NULL.
            session.execute(
                "INSERT INTO MENSAGEM_AVISO_MOBILE (NREG, CHAVE, CD_OPERADOR_ORIGEM, "
                "CD_OPERADOR_DESTINO, MENSAGEM, "
                "TIPO, CD_CLIENTE, DT_MENSAGEM, AO_LIDA) VALUES "
                "(SEQ_MENSAGEM_AVISO_MOBILE.NEXTVAL, :CHAVE, :ORIGEM, "
                ":DESTINO, :MENSAGEM, :TIPO, :CLIENTE, SYSDATE, 'N')",
                {{"CHAVE", is_blank(v[0]) ? db::Value() : db::Value(text_of(v[0]))},
                 {"ORIGEM", operador ? db::Value(*operador) : db::Value()},
                 {"DESTINO", destino},
                 {"MENSAGEM", db::Value(text_of(v[2]))},
                 {"TIPO", is_blank(v[3]) ? db::Value() : db::Value(text_of(v[3]))},
                 {"CLIENTE", cliente ? db::Value(*cliente) : db::Value()}});
        }));
}

}  // namespace dero::demo
