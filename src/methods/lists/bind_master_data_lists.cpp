#include "methods/lists/master_data_lists.hpp"
#include "methods/shared/list_method.hpp"

namespace dero::methods::lists {

void bind_master_data_lists(server::rpc::MethodTable& table) {
    using shared::bind_list;
    bind_list<GetListaCliente>(table, "Cliente", transfer::ClienteToJSON);
    bind_list<GetListaOperador>(table, "Operador", transfer::OperadorToJSON);
    bind_list<GetListaModulo>(table, "Modulo", transfer::ModuloToJSON);
    bind_list<GetListaParametro>(table, "Parametro", transfer::ParametroToJSON);
    bind_list<GetListaDadosBasico>(table, "DadosBasico", transfer::DadosBasicoToJSON);
    bind_list<GetListaDinamico>(table, "Dinamico", transfer::DinamicoToJSON);
    bind_list<GetListaPagamento>(table, "Pagamento", transfer::PagamentoToJSON);
    bind_list<GetListaServico>(table, "Servico", transfer::ServicoToJSON);
    bind_list<GetListaStatusCancela>(table, "StatusCancela", transfer::StatusCancelaToJSON);
}

}  // namespace dero::methods::lists
