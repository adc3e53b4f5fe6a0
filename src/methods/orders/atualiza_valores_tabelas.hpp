#pragma once

// The header totals of a quotation, counter sale or budget, recomputed from
// its lines once they and their taxes are written.

#include <string_view>

#include "server/session/server_module.hpp"

namespace dero::methods::orders {

// Rounds to two decimals with ties to the even cent (0.125 gives 0.12).
double RoundTo2(double value);

// The freight of a quotation with its sign: negative when the customer
// collects the goods (TIPO_COLETA_REC 'C'), positive otherwise.
double VerificaValorFrete(double vValor, std::string_view tipo_coleta_rec);

// Rewrites the totals of the header row of document `vCodigo` of kind
// `vTipo` ("C", "V" or "O"; any other kind is left alone). Raises what the
// database raises, and std::invalid_argument for a number that is not a
// 32-bit integer or a header that does not exist.
void AtualizaValoresTabelas(server::session::ServerModule& module, std::string_view vTipo,
                            std::string_view vCodigo);

}  // namespace dero::methods::orders
