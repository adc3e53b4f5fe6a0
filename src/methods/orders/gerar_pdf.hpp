#pragma once

// The quotation report as a PDF: rendered from the quotation's rows, kept as
// Relatorio/Operador_<operator>_Cotacao.pdf under the working folder (one
// file per operator, replaced by each call) and returned as the call's
// stream.

#include <cstdint>
#include <string_view>

#include "regional/date_time.hpp"
#include "server/rpc/value.hpp"
#include "server/session/server_module.hpp"

namespace dero::methods::orders {

// vTipoPedido and vTipoRelatorio are accepted and play no part: the report is
// always the quotation report. Refused with a BadArgument dero::Error before
// any file is touched: an operator code that is not 1 to 64 letters, digits,
// '_' or '-'; a quotation number that is not an integer; a quotation without
// its header row. Size receives the PDF's length.
server::rpc::Bytes GerarPDF(server::session::ServerModule& module, std::string_view vTipoPedido,
                            std::string_view vCodigo, std::string_view vTipoRelatorio,
                            std::string_view vOperador, std::int64_t& Size);

// The same, printed at the given moment (the page footers' date and time).
server::rpc::Bytes gerar_pdf(server::session::ServerModule& module, std::string_view vCodigo,
                             std::string_view vOperador, std::int64_t& Size,
                             const DateTime& printed_at);

}  // namespace dero::methods::orders
