// GetListaParametro: the few system parameters the logistics and restaurant
// modules read at start, one row per key (a key that is missing gives a row
// with empty key and value).

#include <string>
#include <vector>

#include "methods/lists/master_data_lists.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::lists {

namespace {

using transfer::TParametro;

// One row per key, in the order given; the couvert's value as money text.
std::string keys_statement(const std::vector<std::string>& keys) {
    // Each key becomes "SELECT (key's CHAVE) CHAVE, (key's VALOR) VALOR FROM DUAL", and the keys
    // are joined by UNION. A missing key makes both scalar subqueries null. Keys are written into
    // the text as literals, so only the fixed keys of this file are passed in.
    std::string sql;
    for (const auto& key : keys) {
        if (!sql.empty())
            sql += " UNION ";
        sql += "SELECT (SELECT CHAVE FROM PARAMETRO WHERE CHAVE = '" + key + "') CHAVE, ";
        // Adds up every VL_COUVERT row and formats the sum with an 'R$' prefix. The group and
        // decimal separators follow the session's NLS settings.
        if (key == "VL_COUVERT")
            sql +=
                "(SELECT 'R$'||TO_CHAR(SUM(VALOR), 'FM999G999G990D90') FROM PARAMETRO "
                "WHERE CHAVE = 'VL_COUVERT') VALOR";
        else
            sql += "(SELECT VALOR FROM PARAMETRO WHERE CHAVE = '" + key + "') VALOR";
        sql += " FROM DUAL";
    }
    return sql;
}

shared::ListDeclaration<TParametro> parameters(std::string statement) {
    return {
        .inner = std::move(statement),
        .paging = shared::Paging::None,
        .fields = {{"CHAVE", &TParametro::FChave}, {"VALOR", &TParametro::FValor}},
        .row_line = shared::row_line("Obtendo parâmetro: ", "CHAVE"),
        .closing_line = "Parâmetro - Processo Finalizado.",
    };
}

// The statements are built once, at static initialisation, not per call.
const shared::ListDeclaration<TParametro> kLogistica =
    parameters(keys_statement({"UTILIZA_VOLUME_LOGISTICA", "PERMITE_LOGISTICA_PARCIAL"}));

const shared::ListDeclaration<TParametro> kRestaurante = parameters(keys_statement(
    {"AO_TIPO_CONTROLE_RESTAURANTE", "COD_CLIENTE_CONSUMIDOR", "NOME_CAMPO_DINAMICO_1_VENDAS",
     "NOME_CAMPO_DINAMICO_2_VENDAS", "AO_OBRIGA_VINCULO_COMANDA_CLIENTE", "NO_COUVERT",
     "VL_COUVERT", "PERCENTUAL_TX_SERVICO"}));

// Any other module gets one row whose key and value are both null.
const shared::ListDeclaration<TParametro> kOutro =
    parameters("SELECT NULL CHAVE, NULL VALOR FROM DUAL");

}  // namespace

std::optional<transfer::TListaParametro> GetListaParametro(ServerModule& module,
                                                           std::string_view vModulo) {
    // The module name must match exactly, in capitals; anything else, including empty, goes to
    // kOutro.
    const auto& list = vModulo == "LOGISTICA"     ? kLogistica
                       : vModulo == "RESTAURANTE" ? kRestaurante
                                                  : kOutro;
    // No binds and no window: the whole list always comes back.
    return shared::list_of(&transfer::TListaParametro::FListaParametro, module, list, {},
                           shared::Page::all());
}

void bind_parametro(server::rpc::MethodTable& table) {
    // Registers under "Parametro" with kOutro, although each call chooses its declaration by
    // module.
    shared::bind_list<GetListaParametro>(table, "Parametro", kOutro);
}

}  // namespace dero::methods::lists
