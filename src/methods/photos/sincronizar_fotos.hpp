#pragma once

// SincronizarFotos: photos taken on handhelds, each tagged with a scanner
// code that names what it documents (a goods entry, a payable, a supplier,
// a collection, an outsourced service, an operator, a product, a customer's
// or a supplier's data-protection consent). Every photo becomes a JPEG file
// in the folder its kind's parameters name and a row that attaches the file
// to its record, in one transaction; the files follow the transaction.
//
// Client text becomes parts of paths (keys and operator codes in file and
// folder names); each such part must be one plain name, and a photo whose
// parts are not is refused before anything is made for it.

#include <string_view>

#include <boost/json/value.hpp>

#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"

namespace dero::methods::photos {

// True after the commit; JSON null gives False. A photo that fails on its
// own (its name, its picture, its row) is logged and left out while the
// batch goes on; anything else fails the batch, and every file is then as
// it was before the call.
bool SincronizarFotos(server::session::ServerModule& module, const boost::json::value& JSONFotos);

// Throws a BadArgument dero::Error unless `part` is one plain name: not
// empty, at most 100 characters, no "/", "\", "..", control character or a
// character Windows reserves (< > : " | ? *).
void check_path_part(std::string_view part);

void bind_photos_methods(server::rpc::MethodTable& table);

}  // namespace dero::methods::photos
