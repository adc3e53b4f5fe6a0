/*
 * Declares the server's whole remote interface from two constant tables and returns it without
 * handlers. kOthers holds individual rows with their own result types. Each kLists entry becomes
 * two rows, GetLista<subject> and GetJSONLista<subject>, with the same parameters and a json
 * result. Rows from kOthers are declared first and the list pairs after them, which fixes their
 * ids and so their order on the metrics page. Any malformed string, or any name repeated ignoring
 * case, makes declare throw, so remote_interface fails as a whole.
 */
#include <string>

#include "server/rpc/method_table.hpp"

namespace dero::server::rpc {

namespace {

// Argument lists shared by many lists.
constexpr const char* kPaged =
    "vData string, vCd_Operador string, vTipo string, vInicio integer, vFim integer";
// This list is the same as kPaged except for the second parameter's name. Both are parsed by
// MethodTable::declare, so types must be lower-case wire type names.
constexpr const char* kCarrierPaged =
    "vData string, vCd_Transportadora string, vTipo string, vInicio integer, vFim integer";

// Every list method GetListaXxx has a JSON twin GetJSONListaXxx with the same
// arguments; both answer a JSON value (the list in its envelope, or null).
struct ListDeclaration {
    // The subject is appended to the GetLista and GetJSONLista prefixes, and the resulting names
    // must stay distinct, ignoring case, from every other row.
    const char* subject;
    // Parsed as a comma-separated list of name and type; none of the list entries carry out or var
    // parameters.
    const char* parameters;
};

// Entries either reuse a shared list or spell out their own; Imagem_Produto omits vData, and
// Parametro takes vModulo alone.
constexpr ListDeclaration kLists[] = {
    {"Cliente", kPaged},
    {"ClienteLogistica", kCarrierPaged},
    {"Codigo_Barra", kPaged},
    {"Coleta",
     "vData string, vCd_Operador string, vTipoColeta string, vTipo string, vInicio integer, "
     "vFim integer"},
    {"ColetaNota", kPaged},
    {"ColetaProduto", kPaged},
    {"ColetaProdutoCliente", kPaged},
    {"ColetaTipo", kPaged},
    {"Comanda", kPaged},
    {"ContratoProduto", kPaged},
    {"Cotacao_new", kPaged},
    {"DadosBasico", "vData string, vCd_Operador string"},
    {"Dinamico", "vData string, vCd_Operador string"},
    {"Endereco_Logistica", kCarrierPaged},
    {"Escalonado", kPaged},
    {"Espelho_Entrada", kPaged},
    {"Estoque", kPaged},
    {"FornecedorLogistica", kCarrierPaged},
    {"Grupo_Produto", kPaged},
    {"Grupo_Restaurante", kPaged},
    {"Historico_Itens", "vData string, vCd_Operador string, vCd_Cliente string"},
    {"Historico_Pedido",
     "vData string, vCd_Operador string, vCd_Cliente string, vTipo string, vInicio integer, "
     "vFim integer"},
    {"ImagemProduto_Restaurante", kPaged},
    {"Imagem_Produto", "vCd_Operador string, vTipo string, vInicio integer, vFim integer"},
    {"Inventario", kPaged},
    {"Inventario_barra", kPaged},
    {"ItemColetaReciclado", kPaged},
    {"ItemColetaResiduo", kPaged},
    {"Logistica", kCarrierPaged},
    {"Mesa", kPaged},
    {"Modulo", kPaged},
    {"NrSerie_Cotacao_new", kPaged},
    {"Operador", kPaged},
    {"OperadorTecnica", kPaged},
    {"OrdemServico",
     "vData string, vCd_Operador string, vTipo string, vCdOrdemServico string, vInicio integer, "
     "vFim integer"},
    {"Pagamento", kPaged},
    {"Parametro", "vModulo string"},
    {"Produto", kPaged},
    {"ProdutoComplemento", kPaged},
    {"Produto_Restaurante", kPaged},
    {"Produto_Semana", kPaged},
    {"Produtos_Cotacao_new", kPaged},
    {"Servico", kPaged},
    {"StatusCancela", kPaged},
    {"Tabela_Preco", kPaged},
    {"Transportadora", kCarrierPaged},
    {"VeiculoTransportadora", kCarrierPaged},
};

// One row of kOthers, passed to MethodTable::declare field by field.
struct Declaration {
    const char* name;
    const char* parameters;
    // A wire type name, or none for a method that returns nothing.
    const char* result;
};

// Parameters here may carry out or var, as in SincronizarPedido and GerarPDF.
// F_Movimenta_Numero_de_Serie takes a connection, so untransportable() flags that row.
constexpr Declaration kOthers[] = {
    // Log and small routines.
    {"P_Gera_Log", "vErro string", "none"},
    {"Checa_Parametro", "Parametro string, Par_Antigo boolean, vCDSParametroTela json", "string"},
    {"EchoString", "Value string", "string"},
    {"F_Gera_Lote", "CodProduto string", "string"},
    {"FormataFone", "Fone string, Area string", "string"},
    {"MudaSQL", "vSQL string, vOp string", "none"},
    {"ProximoCodigo", "vSequence string", "string"},
    {"RemoveArquivo", "vCaminho string", "none"},
    {"ReverseString", "Value string", "string"},
    // Orders and quotations.
    {"SincronizarPedido", "JSONPedido json, var vCodigoRetorno int64", "boolean"},
    {"CancelaPedido",
     "vTipo string, vCodigo string, vSeq string, vStatus string, vOperador string, "
     "vObservacao string",
     "boolean"},
    {"F_Movimenta_Numero_de_Serie",
     "vConexao connection, vNREG_NUMERO_SERIE string, vTIPO_MOV string, vID string, "
     "vCD_ESTOQUE string, vCD_CLIENTE string, vCHAVE string, vSEQUENCIA string, vTIPO string, "
     "vCD_OPERADOR string, vOBSERVACAO string, vNR_LOTE string, vNREG_CONF string, "
     "vCD_ITENS_PROD string, vNREG_ENDERECAMENTO string, vNREG_ENDERECAMENTO_SAIDA string, "
     "vCD_OPERADOR_SAIDA_CTL string, vCHAVE_DEST_CTL string, vSEQ_DEST_CTL string",
     "boolean"},
    {"GerarPDF",
     "vTipoPedido string, vCodigo string, vTipoRelatorio string, vOperador string, "
     "out Size int64",
     "stream"},
    {"SincronizarCotacao_new", "JSONConferenciaSaida json", "boolean"},
    // Field service.
    {"SincronizarApropriacao", "JSONOrdemServico json", "boolean"},
    // Deliveries.
    {"RetornaSQLItensLogistica", "vCdLogistica string, vTipoVenda string, vNrVenda string",
     "string"},
    {"DesignaLogisticaTransportadora", "vCdTransportadora string, vChave string", "string"},
    {"SincronizarLogistica", "JSONLogistica json", "boolean"},
    {"SincronizarKM_Informado", "JSONKM_Informado json", "boolean"},
    {"SincronizarLogisticaAusencia", "JSONLogisticaAusencia json", "boolean"},
    // Collection.
    {"SincronizarColeta", "JSONColetaConferido json", "boolean"},
    // Inventory.
    {"AtualizaProdutoInventario",
     "vNreg string, vNrInventario string, vCdProduto string, vQuantidade string", "boolean"},
    {"RetornaQtdProdutoInventario", "vCodigoBusca string, vNrInventario string", "boolean"},
    {"SincronizarInventario", "JSONInventario_Conferido json", "boolean"},
    // Goods receiving and purchases.
    {"SincronizarEspelho", "JSONEspelho_Preenchido json", "boolean"},
    {"SincronizarCompra", "JSONCompra json", "boolean"},
    // Restaurant.
    {"SincronizarControleClienteComanda", "JSONControleClienteComanda json", "boolean"},
    {"SincronizarFechamentoRestaurante", "JSONFechamentoRestaurante json", "boolean"},
    {"SincronizarLancamento", "JSONLancamento json", "boolean"},
    {"SolicitaFechamentoRestaurante", "vCdOperador string, vMensagem string", "boolean"},
    {"VerificaStatusComandaMesa", "vTipoMov string, vTipo string, vCodigo string", "string"},
    // Named queries (a dataset container, as JSON).
    {"RetornaSelect",
     "vTipo string, vWhere string, vOperador string, vOutrasInformacoes string, "
     "vOutrasInformacoes2 string, vOutrasInformacoes3 string",
     "json"},
    // Photos.
    {"SincronizarFotos", "JSONFotos json", "boolean"},
};

}  // namespace

// Declaring fills the name index as rows are added, so the table is complete on return. Returning
// it moves only the unique_ptrs, so the Method pointers held in its map stay valid.
MethodTable remote_interface() {
    MethodTable table;
    for (const auto& d : kOthers)
        table.declare(d.name, d.parameters, d.result);
    // Each subject yields a GetLista row immediately followed by its GetJSONLista twin, so their
    // ids are consecutive.
    for (const auto& l : kLists) {
        // std::string is needed here because adding two const char* would not compile.
        table.declare(std::string("GetLista") + l.subject, l.parameters, "json");
        table.declare(std::string("GetJSONLista") + l.subject, l.parameters, "json");
    }
    return table;
}

}  // namespace dero::server::rpc
