#include "methods/receiving/receiving.hpp"

namespace dero::methods::receiving {

void bind_receiving_methods(server::rpc::MethodTable& table) {
    bind_espelho_entrada(table);
}

}  // namespace dero::methods::receiving
