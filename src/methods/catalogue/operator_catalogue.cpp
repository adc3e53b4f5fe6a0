/*
 * Validates an operator code and wraps it as the :CD_OPERADOR bind that the catalogue list
 * statements use.
 */
#include "methods/catalogue/operator_catalogue.hpp"

#include <string>

#include "methods/lists/operator_code.hpp"

namespace dero::methods::catalogue {

db::Binds operator_binds(std::string_view vCd_Operador) {
    lists::check_operator_code(vCd_Operador);
    return {{"CD_OPERADOR", std::string(vCd_Operador)}};
}

}  // namespace dero::methods::catalogue
