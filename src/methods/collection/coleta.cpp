// GetListaColeta: the open collections, by code, that still have items of the
// asked kind to check, with how far their check has gone.

#include <string>

#include "methods/collection/collection.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::collection {

namespace {

using shared::ListDeclaration;
using transfer::TColeta;

// The view's columns and the check status: "Não conferido" while no item of
// the kind has been checked, "Parcialmente conferido" once some have (a
// missing count reads as 0).
std::string collections(std::string_view checked, std::string_view unchecked_filter) {
    std::string sql = "SELECT V.*, ";
    if (checked.empty()) {
        sql += "'' STATUS";
    } else {
        sql += "CASE WHEN NVL(V.";
        sql += checked;
        sql += ", 0) = 0 THEN 'Não conferido' ELSE 'Parcialmente conferido' END STATUS";
    }
    sql += " FROM V_COLETA_MOBILE V";
    sql += unchecked_filter;
    sql += " ORDER BY 1";
    return sql;
}

ListDeclaration<TColeta> declaration(std::string inner) {
    return {
        .inner = std::move(inner),
        .filter = " WHERE X.CD_COLETA IS NOT NULL",
        .fields = {{"CD_COLETA", &TColeta::FCd_Coleta},
                   {"CD_CLIENTE", &TColeta::FCd_Cliente},
                   {"APELIDO", &TColeta::FNo_Cliente},
                   {"NOME_EMPRESA", &TColeta::FNo_Empresa},
                   {"CONFERE_PESO_NOTA", &TColeta::FConfere_Peso_Nota},
                   {"STATUS", &TColeta::FStatus}},
        .count_field = &TColeta::FQtd_Registro,
        .total_line = "Preparando para receber coleta. Total: ",
        .row_line = shared::row_line("Obtendo coleta: ", "CD_COLETA"),
        .closing_line = "Coleta - Processo Finalizado.",
    };
}

// Residue ("S"): collections whose residue items are not all checked.
const ListDeclaration<TColeta> kResiduo = declaration(
    collections("QTD_RESIDUO_CONFERIDO", " WHERE V.QTD_RESIDUO <> V.QTD_RESIDUO_CONFERIDO"));
// Recyclable ("R"): likewise for the recyclable items.
const ListDeclaration<TColeta> kReciclado = declaration(
    collections("QTD_RECICLADO_CONFERIDO", " WHERE V.QTD_RECICLADO <> V.QTD_RECICLADO_CONFERIDO"));
// Any other kind: every collection, no status.
const ListDeclaration<TColeta> kTodas = declaration(collections("", ""));

}  // namespace

std::optional<transfer::TListaColeta> GetListaColeta(ServerModule& module, std::string_view,
                                                     std::string_view, std::string_view vTipoColeta,
                                                     std::string_view vTipo, std::int32_t vInicio,
                                                     std::int32_t vFim) {
    const auto& list = vTipoColeta == "S" ? kResiduo : vTipoColeta == "R" ? kReciclado : kTodas;
    return shared::list_of(&transfer::TListaColeta::FListaColeta, module, list, {},
                           shared::Page::of(vTipo, vInicio, vFim));
}

void bind_coleta(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaColeta>(table, "Coleta", kTodas);
}

}  // namespace dero::methods::collection
