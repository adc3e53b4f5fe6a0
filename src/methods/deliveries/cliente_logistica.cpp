// GetListaClienteLogistica: each customer with at least one delivery
// designated to the carrier, once.

#include "methods/deliveries/deliveries.hpp"
#include "methods/shared/list_method.hpp"

namespace dero::methods::deliveries {

namespace {

using transfer::TCliente;

// DISTINCT collapses a customer's many deliveries into one row. The outer join on TRANSPORTADORA
// is held to the bound carrier by the equality on T.CD_TRANSPORTADORA, so only that carrier's
// deliveries with STATUS 'D' count. NO_CLIENTE is the name and surname joined by a space, and it
// fills FNome_Cliente.
const shared::ListDeclaration<TCliente> kClientes{
    .inner =
        "SELECT DISTINCT C.CD_CLIENTE, C.NO_CLIENTE || ' ' || C.SOBRENOME NO_CLIENTE,"
        " C.APELIDO, C.TELEFONE, C.CELULAR, C.EMAIL"
        " FROM LOGISTICA L, TRANSPORTADORA T, CLIENTE C"
        " WHERE L.CD_CLIENTE = C.CD_CLIENTE"
        " AND L.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+)"
        " AND T.CD_TRANSPORTADORA = :CD_TRANSPORTADORA"
        " AND L.STATUS = 'D'"
        " ORDER BY C.CD_CLIENTE",
    .filter = " WHERE X.CD_CLIENTE IS NOT NULL",
    .fields = {{"CD_CLIENTE", &TCliente::FCd_Cliente},
               {"NO_CLIENTE", &TCliente::FNome_Cliente},
               {"APELIDO", &TCliente::FApelido},
               {"TELEFONE", &TCliente::FTelefone},
               {"CELULAR", &TCliente::FCelular},
               {"EMAIL", &TCliente::FEmail}},
    .count_field = &TCliente::FQtd_Registro,
    .total_line = "Preparando para receber clientes. Total: ",
    .row_line = shared::row_line("Obtendo Cliente logística: ", "NO_CLIENTE"),
    .closing_line = "Cliente logística - Processo Finalizado.",
};

}  // namespace

// vData is ignored. The carrier code is the only value bound, as CD_TRANSPORTADORA, and the
// default per-window child fetch applies.
std::optional<transfer::TListaCliente> GetListaClienteLogistica(
    ServerModule& module, std::string_view, std::string_view vCd_Transportadora,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim) {
    return detail::carrier_list(&transfer::TListaCliente::FListaCliente, module, kClientes,
                                vCd_Transportadora, vTipo, vInicio, vFim);
}

void detail::bind_cliente_logistica(server::rpc::MethodTable& table) {
    // Publishes as ClienteLogistica with the declaration the method reads.
    shared::bind_list<GetListaClienteLogistica>(table, "ClienteLogistica", kClientes);
}

}  // namespace dero::methods::deliveries
