// GetListaTransportadora: every active carrier with a mobile password,
// whoever asks, with its permission to designate deliveries to itself.

#include "methods/deliveries/deliveries.hpp"
#include "methods/shared/list_method.hpp"

namespace dero::methods::deliveries {

namespace {

using transfer::TTransportadora;

// Ordered by carrier code so that consecutive windows neither repeat nor
// skip a carrier.
const shared::ListDeclaration<TTransportadora> kTransportadoras{
    .inner =
        "SELECT T.CD_TRANSPORTADORA, T.NO_TRANSPORTADORA, T.ABREVIADO_MOBILE,"
        " T.SENHA_MOBILE, T.AO_PERMITE_DESIGNAR FROM TRANSPORTADORA T"
        " WHERE T.ATIVO = 'S' AND SENHA_MOBILE IS NOT NULL"
        " ORDER BY T.CD_TRANSPORTADORA",
    .filter = " WHERE X.CD_TRANSPORTADORA IS NOT NULL",
    .fields = {{"CD_TRANSPORTADORA", &TTransportadora::FCd_Transportadora},
               {"NO_TRANSPORTADORA", &TTransportadora::FNo_Transportadora},
               {"ABREVIADO_MOBILE", &TTransportadora::FNo_Abreviado},
               {"SENHA_MOBILE", &TTransportadora::FSenha},
               {"AO_PERMITE_DESIGNAR", &TTransportadora::FPermite_Designar}},
    .count_field = &TTransportadora::FQtd_Registro,
    .total_line = "Preparando para receber transportadora. Total: ",
    .row_line = shared::row_line("Obtendo Transportadora: ", "NO_TRANSPORTADORA"),
    .closing_line = "Transportadora - Processo Finalizado.",
};

}  // namespace

// The two unnamed string parameters are ignored, so every caller gets the same carriers. Only
// vTipo, vInicio and vFim shape the page.
std::optional<transfer::TListaTransportadora> GetListaTransportadora(
    ServerModule& module, std::string_view, std::string_view, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    // No binds are passed, since the carrier query has no parameters. The page comes from vTipo,
    // vInicio and vFim.
    return shared::list_of(&transfer::TListaTransportadora::FListaTransportadora, module,
                           kTransportadoras, {}, shared::Page::of(vTipo, vInicio, vFim));
}

// Registers the list under "Transportadora" with the same declaration that GetListaTransportadora
// reads.
void detail::bind_transportadora(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaTransportadora>(table, "Transportadora", kTransportadoras);
}

}  // namespace dero::methods::deliveries
