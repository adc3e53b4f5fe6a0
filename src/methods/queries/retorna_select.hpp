#pragma once

// RetornaSelect: a dataset chosen by name from the catalogue of named
// queries, with the client's trailing SQL, returned in the dataset
// container (dataset_container.hpp).

#include <string_view>

#include "server/rpc/value.hpp"
#include "server/session/server_module.hpp"

namespace dero::methods::queries {

// Builds the entry's statement, appends vWhere, writes the log line
// "RetornaSelect - <vTipo>" and runs the statement read-only within the
// module's query limits. "NULL" in any argument but vTipo means empty. A name
// outside the catalogue runs vWhere alone.
server::rpc::JsonText RetornaSelect(server::session::ServerModule& module, std::string_view vTipo,
                                    std::string_view vWhere, std::string_view vOperador,
                                    std::string_view vOutrasInformacoes,
                                    std::string_view vOutrasInformacoes2,
                                    std::string_view vOutrasInformacoes3);

}  // namespace dero::methods::queries
