/*
 * Registers every field service method by calling each one's own bind routine in turn.
 */
#include "methods/field_service/field_service.hpp"

namespace dero::methods::field_service {

void bind_field_service_methods(server::rpc::MethodTable& table) {
    bind_operador_tecnica(table);
    bind_ordem_servico(table);
    bind_sincronizar_apropriacao(table);
}

}  // namespace dero::methods::field_service
