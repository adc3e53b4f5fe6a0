// GetListaFornecedorLogistica: the suppliers named on the deliveries
// designated to the carrier, once each.

#include <string>

#include "methods/deliveries/deliveries.hpp"
#include "methods/deliveries/delivery_sql.hpp"
#include "methods/shared/list_method.hpp"

namespace dero::methods::deliveries {

namespace {

using transfer::TFornecedor;

// The subquery Y gives one supplier code for each delivery in status 'D' of the carrier. DISTINCT
// then lists each supplier once, however many deliveries name it. The filter refers to the inner
// query as X and drops rows without a supplier code. ORDER BY 1 sorts by CD_FORNECEDOR. The row
// count goes into FQtd_Registro.
const shared::ListDeclaration<TFornecedor> kFornecedores{
    .inner = std::string("SELECT DISTINCT F.CD_FORNECEDOR, F.DS_FORNECEDOR, F.TELEFONE,"
                         " F.CELULAR, F.ENDERECO, F.BAIRRO, F.CEP, F.CIDADE, F.ESTADO"
                         " FROM FORNECEDOR F, (SELECT ") +
             sql::kSupplierOfCustomer +
             " CD_FORNECEDOR FROM LOGISTICA L"
             " WHERE L.CD_TRANSPORTADORA = :CD_TRANSPORTADORA AND L.STATUS = 'D') Y"
             " WHERE F.CD_FORNECEDOR = Y.CD_FORNECEDOR"
             " ORDER BY 1",
    .filter = " WHERE X.CD_FORNECEDOR IS NOT NULL",
    .fields = {{"CD_FORNECEDOR", &TFornecedor::FCd_Fornecedor},
               {"DS_FORNECEDOR", &TFornecedor::FDs_Fornecedor},
               {"ENDERECO", &TFornecedor::FEndereco},
               {"BAIRRO", &TFornecedor::FBairro},
               {"CEP", &TFornecedor::FCEP},
               {"CIDADE", &TFornecedor::FCidade},
               {"ESTADO", &TFornecedor::FEstado},
               {"TELEFONE", &TFornecedor::FTelefone},
               {"CELULAR", &TFornecedor::FCelular}},
    .count_field = &TFornecedor::FQtd_Registro,
    .total_line = "Preparando para receber fornecedor. Total: ",
    .row_line = shared::row_line("Obtendo fornecedor logística: ", "DS_FORNECEDOR"),
    .closing_line = "Fornecedor logística - Processo Finalizado.",
};

}  // namespace

// The unnamed first argument is ignored. Paging goes unchanged to carrier_list, which fills
// FListaFornecedor.
std::optional<transfer::TListaFornecedor> GetListaFornecedorLogistica(
    ServerModule& module, std::string_view, std::string_view vCd_Transportadora,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim) {
    return detail::carrier_list(&transfer::TListaFornecedor::FListaFornecedor, module,
                                kFornecedores, vCd_Transportadora, vTipo, vInicio, vFim);
}

// The method is bound as "FornecedorLogistica" with the same declaration, so the bound method and
// the direct call read the same statement.
void detail::bind_fornecedor_logistica(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaFornecedorLogistica>(table, "FornecedorLogistica", kFornecedores);
}

}  // namespace dero::methods::deliveries
