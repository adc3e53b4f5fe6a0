// GetListaVeiculoTransportadora: the vehicles of the carrier's drivers,
// described as plate, make and model.

#include "methods/deliveries/deliveries.hpp"
#include "methods/shared/list_method.hpp"

namespace dero::methods::deliveries {

namespace {

using transfer::TVeiculoTransportadora;

// Every row has the same carrier, so the vehicle and the driver order the
// rows for windows that neither repeat nor skip one.
const shared::ListDeclaration<TVeiculoTransportadora> kVeiculos{
    .inner =
        "SELECT M.CD_TRANSPORTADORA, V.NREG NREG_VEICULO,"
        " V.PLACA||' - '||A.DS_MARCA||' '||O.DS_MODELO DESCRICAO"
        " FROM MOTORISTA M, VEICULO V, MARCAS A, MODELOS O"
        " WHERE M.NREG_VEICULO = V.NREG AND V.CD_MARCA = A.CD_MARCA"
        " AND V.CD_MODELO = O.CD_MODELO AND M.CD_TRANSPORTADORA = :CD_TRANSPORTADORA"
        " ORDER BY M.CD_TRANSPORTADORA, V.NREG, M.NREG",
    .filter = " WHERE X.CD_TRANSPORTADORA IS NOT NULL",
    .fields = {{"CD_TRANSPORTADORA", &TVeiculoTransportadora::FCd_Transportadora},
               {"NREG_VEICULO", &TVeiculoTransportadora::FNreg_Veiculo},
               {"DESCRICAO", &TVeiculoTransportadora::FDescricao}},
    .count_field = &TVeiculoTransportadora::FQtd_Registro,
    .total_line = "Preparando para receber Veículos da transportadora. Total: ",
    .row_line = shared::row_line("Obtendo Veículos da transportadora: ", "DESCRICAO"),
    .closing_line = "Veículos da transportadora - Processo Finalizado.",
};

}  // namespace

std::optional<transfer::TListaVeiculoTransportadora> GetListaVeiculoTransportadora(
    ServerModule& module, std::string_view, std::string_view vCd_Transportadora,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim) {
    return detail::carrier_list(&transfer::TListaVeiculoTransportadora::FListaVeiculoTransportadora,
                                module, kVeiculos, vCd_Transportadora, vTipo, vInicio, vFim);
}

void detail::bind_veiculo_transportadora(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaVeiculoTransportadora>(table, "VeiculoTransportadora", kVeiculos);
}

}  // namespace dero::methods::deliveries
