// F_VERIFICA_PARAMETRO: the value of a system parameter.

#include "routines/definitions.hpp"
#include "routines/register.hpp"
#include "routines/values.hpp"

namespace dero::demo {

void register_parameter_functions(db::sqlite::Routines& routines) {
    // The long value when filled, else the value; NULL for an unknown key.
    routines.add_function(function(
        "F_VERIFICA_PARAMETRO", {"V_CHAVE"}, db::Type::Text,
        [](db::Session& session, const std::vector<db::Value>& args) -> db::Value {
            if (args.empty() || is_blank(args[0]))
                return {};
            return scalar(session,
                          "SELECT NVL(VALOR_LONGO, VALOR) FROM PARAMETRO WHERE CHAVE = :CHAVE",
                          {{"CHAVE", db::Value(text_of(args[0]))}});
        }));
}

}  // namespace dero::demo
