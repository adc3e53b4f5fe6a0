// GetListaEndereco_Logistica: the address of each delivery designated to
// the carrier, once.

#include <string>

#include "methods/deliveries/deliveries.hpp"
#include "methods/deliveries/delivery_sql.hpp"
#include "methods/shared/list_method.hpp"

namespace dero::methods::deliveries {

namespace {

using transfer::TEndereco_Logistica;

// DISTINCT lists an address once even when several deliveries of the carrier in status 'D' go to
// it. DS_ENDERECO adds the number only when there is one: "Rua A" with 12 gives "Rua A, 12", and
// with no number just "Rua A". The filter refers to the inner query as X and drops rows whose NREG
// is null. ORDER BY 1 sorts by NREG. Each column named in fields fills the member paired with it,
// and the row count goes into FQtd_Registro.
const shared::ListDeclaration<TEndereco_Logistica> kEnderecos{
    .inner = std::string("SELECT DISTINCT EN.NREG,"
                         " CASE WHEN EN.NR_ENDERECO IS NULL THEN EN.DS_ENDERECO"
                         " ELSE EN.DS_ENDERECO||', '||EN.NR_ENDERECO END DS_ENDERECO,"
                         " EN.BAIRRO, EN.CEP, EN.CIDADE, EN.ESTADO, EN.PONTO_REF,"
                         " T.TP_ENDERECO, T.DS_ENDERECO DS_TIPO_ENDERECO"
                         " FROM LOGISTICA L, CLIENTE C, ENDERECO EN, TIPO_DE_ENDERECO T"
                         " WHERE L.CD_CLIENTE = C.CD_CLIENTE"
                         " AND EN.TP_ENDERECO = T.TP_ENDERECO"
                         " AND EN.NREG = ") +
             sql::kAddress +
             " AND L.CD_TRANSPORTADORA = :CD_TRANSPORTADORA"
             " AND L.STATUS = 'D'"
             " ORDER BY 1",
    .filter = " WHERE X.NREG IS NOT NULL",
    .fields = {{"NREG", &TEndereco_Logistica::FCd_Endereco},
               {"DS_ENDERECO", &TEndereco_Logistica::FDs_Endereco},
               {"BAIRRO", &TEndereco_Logistica::FBairro},
               {"CEP", &TEndereco_Logistica::FCEP},
               {"CIDADE", &TEndereco_Logistica::FCidade},
               {"ESTADO", &TEndereco_Logistica::FEstado},
               {"PONTO_REF", &TEndereco_Logistica::FPonto_Ref},
               {"TP_ENDERECO", &TEndereco_Logistica::FTp_Endereco},
               {"DS_TIPO_ENDERECO", &TEndereco_Logistica::FDs_Tipo_Endereco}},
    .count_field = &TEndereco_Logistica::FQtd_Registro,
    .total_line = "Preparando para receber endereços. Total: ",
    .row_line = shared::row_line("Obtendo endereços: ", "DS_ENDERECO"),
    .closing_line = "Endereço logística - Processo Finalizado.",
};

}  // namespace

// The unnamed first argument is ignored. The paging arguments reach carrier_list unchanged,
// together with the array member that the rows fill.
std::optional<transfer::TListaEndereco_Logistica> GetListaEndereco_Logistica(
    ServerModule& module, std::string_view, std::string_view vCd_Transportadora,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim) {
    return detail::carrier_list(&transfer::TListaEndereco_Logistica::FListaEndereco_Logistica,
                                module, kEnderecos, vCd_Transportadora, vTipo, vInicio, vFim);
}

// The method is bound under "Endereco_Logistica" with the same declaration that the direct call
// uses, so both read the same statement.
void detail::bind_endereco_logistica(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaEndereco_Logistica>(table, "Endereco_Logistica", kEnderecos);
}

}  // namespace dero::methods::deliveries
