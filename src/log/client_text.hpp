#pragma once

// Text that came from a client (an argument, a field of an upload, a message
// that quotes one), made safe to put into a log line: it can neither end the
// line and start a forged one nor carry a control character into the file.
// Control characters (U+0000 to U+001F and U+007F) become visible escapes:
// CR "\r", LF "\n", TAB "\t", NUL "\0", the others "\xHH". Everything else
// is kept as it is.
//
//     module.log("Cancelando pedido: Tipo: " + log::client_text(vTipo));
//
// The system's own texts are written as they are, whatever they hold.

#include <string>
#include <string_view>

namespace dero::log {

std::string client_text(std::string_view text);

}  // namespace dero::log
