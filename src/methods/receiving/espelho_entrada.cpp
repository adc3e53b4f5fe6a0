// GetListaEspelho_Entrada: the stock entries a handheld may check, with the
// lines that await their check.

#include "methods/receiving/receiving.hpp"
#include "methods/shared/list_method.hpp"

namespace dero::methods::receiving {

namespace {

using transfer::TEspelho_Entrada;
using transfer::TItensEspelho_Entrada;

// Open, not cancelled, no line checked yet. At most nine entries are offered:
// the nine lowest numbers, ordered before they are cut, so that the count and
// every window agree and both databases choose the same nine.
constexpr const char* kEntries =
    "SELECT * FROM ("
    "SELECT E.NR_ENTRADA, E.DT_ENTRADA, E.CD_FORNECEDOR, F.DS_FORNECEDOR, E.NR_DOCUMENTO"
    "  FROM ENTRADA_ESTOQUE E, FORNECEDOR F"
    " WHERE E.CD_FORNECEDOR = F.CD_FORNECEDOR"
    "   AND E.AOENCERRAMENTO = 'N'"
    "   AND E.AO_CANCELADO = 'N'"
    "   AND 0 = (SELECT COUNT(*) FROM ITENS_ENTRADA_ESTOQUE I"
    "             WHERE I.NR_ENTRADA = E.NR_ENTRADA AND QTD_ESPELHO <> -1 )"
    " ORDER BY E.NR_ENTRADA ) WHERE ROWNUM < 10";

// The lines of the entries that still await their check, selected by entry.
constexpr const char* kLines =
    "SELECT I.NR_ENTRADA, I.CD_PRODUTO, P.CODIGO_BARRA, P.CD_PRODUTO_ORIGINAL, P.NO_PRODUTO,"
    "       I.UNIDADE_ENTRADA CD_UNIDADE, U.DS_UNIDADE, P.AO_UTILIZA_LOTE, I.NREG,"
    "       I.QTD_ENTRADA,"
    "       NVL(P.AO_CONTROLA_LOTE_AUTOMATICO,'N') AO_CONTROLA_LOTE_AUTOMATICO,"
    "       NVL(P.AO_OBRIGA_DATA_VALIDADE,'N') AO_OBRIGA_DATA_VALIDADE"
    "  FROM ITENS_ENTRADA_ESTOQUE I, PRODUTO P, UNIDADES U"
    " WHERE I.CD_PRODUTO = P.CD_PRODUTO"
    "   AND I.UNIDADE_ENTRADA = U.CD_UNIDADE"
    "   AND I.QTD_ESPELHO = -1"
    "   AND I.NR_ENTRADA";

// The declaration the list engine runs. The filter names the entry rows as X. Each field pair maps
// a result column to a member, and several are renamed on the way: DS_FORNECEDOR fills
// FNo_Fornecedor, CODIGO_BARRA fills FCd_Codigo_Barra, QTD_ENTRADA fills FQuantidade. kLines stops
// at I.NR_ENTRADA, so the condition on the key NR_ENTRADA is added to it, and its rows fill
// FItensEspelho_Entrada of their entry. The line columns CD_UNIDADE and the two NVL flags come
// from aliases, so they are never NULL-named; the flags read 'N' when the product leaves them
// empty.
const shared::ListDeclaration<TEspelho_Entrada> kEspelho{
    .inner = kEntries,
    .filter = " WHERE X.NR_ENTRADA IS NOT NULL",
    .fields = {{"NR_ENTRADA", &TEspelho_Entrada::FNr_Entrada},
               {"DT_ENTRADA", &TEspelho_Entrada::FDt_Entrada},
               {"CD_FORNECEDOR", &TEspelho_Entrada::FCd_Fornecedor},
               {"DS_FORNECEDOR", &TEspelho_Entrada::FNo_Fornecedor},
               {"NR_DOCUMENTO", &TEspelho_Entrada::FNr_Documento}},
    .count_field = &TEspelho_Entrada::FQtd_Registro,
    .total_line = "Preparando para receber entrada. Total: ",
    .row_line = shared::row_line("Obtendo itens da entrada: ", "NR_ENTRADA"),
    .closing_line = "Espelho de Entrada - Processo Finalizado.",
    .children = {shared::children<TEspelho_Entrada, TItensEspelho_Entrada>({
        .statement = kLines,
        .key = "NR_ENTRADA",
        // By product name within an entry; lines of one name by NREG.
        .order_by = " ORDER BY P.NO_PRODUTO, I.NREG",
        .fields = {{"CD_PRODUTO", &TItensEspelho_Entrada::FCd_Produto},
                   {"CODIGO_BARRA", &TItensEspelho_Entrada::FCd_Codigo_Barra},
                   {"CD_PRODUTO_ORIGINAL", &TItensEspelho_Entrada::FCd_Codigo_Original},
                   {"NO_PRODUTO", &TItensEspelho_Entrada::FNo_Produto},
                   {"CD_UNIDADE", &TItensEspelho_Entrada::FCd_Unidade},
                   {"DS_UNIDADE", &TItensEspelho_Entrada::FDs_Unidade},
                   {"AO_UTILIZA_LOTE", &TItensEspelho_Entrada::FUtiliza_Lote},
                   {"QTD_ENTRADA", &TItensEspelho_Entrada::FQuantidade},
                   {"NREG", &TItensEspelho_Entrada::FNreg},
                   {"AO_CONTROLA_LOTE_AUTOMATICO", &TItensEspelho_Entrada::FLote_Automatico},
                   {"AO_OBRIGA_DATA_VALIDADE", &TItensEspelho_Entrada::FObriga_Vencimento}},
        .array = &TEspelho_Entrada::FItensEspelho_Entrada,
    })},
};

}  // namespace

// No extra binds are passed. The page is built from vTipo, vInicio and vFim. The rows land in
// FListaEspelho_Entrada of the list returned. An empty optional passes straight through from
// list_of.
std::optional<transfer::TListaEspelho_Entrada> espelho_entrada(ServerModule& module,
                                                               std::string_view vTipo,
                                                               std::int32_t vInicio,
                                                               std::int32_t vFim,
                                                               shared::ChildFetch fetch) {
    return shared::list_of(&transfer::TListaEspelho_Entrada::FListaEspelho_Entrada, module,
                           kEspelho, {}, shared::Page::of(vTipo, vInicio, vFim), fetch);
}

// The two leading texts are dropped unnamed. This path always reads the lines with one statement
// per window.
std::optional<transfer::TListaEspelho_Entrada> GetListaEspelho_Entrada(
    ServerModule& module, std::string_view, std::string_view, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    // PerWindow reads the lines of every entry in the window with a single statement, rather than
    // one statement per entry.
    return espelho_entrada(module, vTipo, vInicio, vFim, shared::ChildFetch::PerWindow);
}

void bind_espelho_entrada(server::rpc::MethodTable& table) {
    // Binds GetListaEspelho_Entrada and GetJSONListaEspelho_Entrada under the subject
    // Espelho_Entrada. It also registers kEspelho's closing line and paging, so the registry's
    // checks cover this list.
    shared::bind_list<GetListaEspelho_Entrada>(table, "Espelho_Entrada", kEspelho);
}

}  // namespace dero::methods::receiving
