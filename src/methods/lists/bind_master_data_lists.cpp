/*
 * Registers the master-data lists with the method table by calling the nine per-list bind
 * functions in turn.
 */
#include "methods/lists/master_data_lists.hpp"

namespace dero::methods::lists {

void bind_master_data_lists(server::rpc::MethodTable& table) {
    bind_cliente(table);
    bind_operador(table);
    bind_modulo(table);
    bind_parametro(table);
    bind_dados_basico(table);
    bind_dinamico(table);
    bind_pagamento(table);
    bind_servico(table);
    bind_status_cancela(table);
}

}  // namespace dero::methods::lists
