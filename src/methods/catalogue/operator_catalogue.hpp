#pragma once

// The tables that define an operator's catalogue, shared by the product,
// group, stock and picture lists: the groups GRUPO_MOBILE grants the
// operator (:CD_OPERADOR), their products and the stock at the operator's
// stock location.

#include <string_view>

#include "db/binds.hpp"

namespace dero::methods::catalogue {

// The bind :CD_OPERADOR of a list's statement; throws a BadArgument
// dero::Error for a code that is not a number (an empty one selects nothing).
db::Binds operator_binds(std::string_view vCd_Operador);

inline constexpr const char* kCatalogueTables =
    "  FROM PRODUTO P, GRUPO_MOBILE M, PRODUTO_ESTOQUE E, OPERADOR O, GRUPO G"
    " WHERE P.CD_GRUPO = M.CD_GRUPO"
    "   AND M.CD_OPERADOR = :CD_OPERADOR"
    "   AND E.CD_ESTOQUE = O.CD_ESTOQUE"
    "   AND E.CD_PRODUTO = P.CD_PRODUTO"
    "   AND M.CD_OPERADOR = O.CD_OPERADOR"
    "   AND M.CD_GRUPO = G.CD_GRUPO"
    "   AND P.ATIVO = 'S'";

// Products the handheld sells (the others still count for stock and groups).
inline constexpr const char* kSentToMobile = "   AND P.AO_ENVIA_MOBILE = 'S'";

}  // namespace dero::methods::catalogue
