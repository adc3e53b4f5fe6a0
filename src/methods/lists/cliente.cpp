// GetListaCliente: the customers an operator may serve from the handheld,
// plus the walk-in customer, ordered by customer code, each with its
// addresses and contacts.

#include <charconv>
#include <string>

#include "errors/error_kind.hpp"
#include "methods/lists/master_data_lists.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"

namespace dero::methods::lists {

namespace {

using shared::ListDeclaration;
using transfer::TCliente;
using transfer::TContatoCliente;
using transfer::TEnderecoCliente;

// The walk-in customer's row carries the operator code as a number, so the
// code must be one: a whole number, blanks around it allowed. Anything else
// is refused before any statement runs.
std::int64_t operator_number(std::string_view vCd_Operador) {
    // Only spaces and tabs are trimmed, at both ends. Other whitespace such as a newline stays and
    // makes the parse fail.
    std::string_view text = vCd_Operador;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // One leading plus is dropped because from_chars does not accept it. A minus stays and parses
    // as a negative number, and "++1" still fails.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t number = 0;
    // The parse must consume the whole trimmed text. " +42\t" gives 42, while "4 2" and "12a" stop
    // early and throw. Empty text and values too large for int64 also throw.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw Error(ErrorKind::BadArgument,
                    "Código de operador inválido: '" + std::string(vCd_Operador) + "'");
    return number;
}

// The operator's customers linked with AO_MOBILE 'S' are united with the customer named by the
// COD_CLIENTE_CONSUMIDOR parameter. That customer is tagged category -1 and CONSUMIDOR_FINAL 'S'.
// ORDER BY 4 sorts on CD_CLIENTE, the fourth column. UNION drops only identical rows, so a
// customer linked under two categories appears once per category.
constexpr const char* kCustomers =
    "SELECT CC.CD_CATEGORIA, CC.DS_CATEGORIA, CO.CD_OPERADOR, C.CD_CLIENTE,"
    "       C.NO_CLIENTE||' '||C.SOBRENOME NOME_CLIENTE, C.APELIDO, C.CPF, C.TELEFONE,"
    "       C.CELULAR, C.EMAIL, 'N' CONSUMIDOR_FINAL, C.TAB_PRECO_UTIL,"
    "       NVL(TC.LIMITE_DESCONTO_PECAS,0) LIMITE_DESCONTO"
    "  FROM CATEGORIA_COTACAO_ORCAMENTO CC, CLIENTE_CATEGORIA_OPERADOR CO, OPERADOR O,"
    "       CLIENTE C, TIPO_DE_CLIENTE TC"
    " WHERE CC.CD_CATEGORIA = CO.CD_CATEGORIA"
    "   AND CO.CD_OPERADOR = O.CD_OPERADOR"
    "   AND CO.CD_CLIENTE = C.CD_CLIENTE"
    "   AND C.TP_CLIENTE = TC.TP_CLIENTE"
    "   AND O.CD_OPERADOR = :CD_OPERADOR"
    "   AND CO.AO_MOBILE = 'S'"
    " UNION "
    "SELECT -1 CD_CATEGORIA, 'CONSUMIDOR FINAL' DS_CATEGORIA, :CD_OPERADOR CD_OPERADOR,"
    "       C.CD_CLIENTE, C.NO_CLIENTE||' '||C.SOBRENOME NOME_CLIENTE, C.APELIDO, C.CPF,"
    "       C.TELEFONE, C.CELULAR, C.EMAIL, 'S' CONSUMIDOR_FINAL, C.TAB_PRECO_UTIL,"
    "       NVL(TC.LIMITE_DESCONTO_PECAS,0) LIMITE_DESCONTO"
    "  FROM CLIENTE C, TIPO_DE_CLIENTE TC"
    " WHERE C.TP_CLIENTE = TC.TP_CLIENTE"
    "   AND C.CD_CLIENTE = F_VERIFICA_PARAMETRO('COD_CLIENTE_CONSUMIDOR')"
    " ORDER BY 4";

// The children of the customers, selected by customer code.
constexpr const char* kAddresses =
    "SELECT E.NREG, E.CD_CLIENTE,"
    "       CASE WHEN E.NR_ENDERECO IS NULL THEN E.DS_ENDERECO"
    "            ELSE E.DS_ENDERECO||', '||E.NR_ENDERECO END DS_ENDERECO,"
    "       E.BAIRRO, E.CEP, E.CIDADE, E.ESTADO, E.PONTO_REF, T.TP_ENDERECO,"
    "       T.DS_ENDERECO DS_TIPO_ENDERECO"
    "  FROM ENDERECO E, TIPO_DE_ENDERECO T"
    " WHERE E.TP_ENDERECO = T.TP_ENDERECO"
    "   AND E.CD_CLIENTE";

// Like kAddresses, the text stops at the CD_CLIENTE column, which matches the .key given for each
// child list below.
constexpr const char* kContacts =
    " SELECT NREG CD_CONTATO,         CD_CLIENTE,         NO_CONTATO,         TELEFONE,"
    "         RAMAL,         EMAIL    FROM CONTATO   WHERE CD_CLIENTE";

// The filter refers to the inner query as X and keeps only rows with a customer code. Both child
// lists join on CD_CLIENTE and fill the customer's address and contact arrays.
const ListDeclaration<TCliente> kClientes{
    .inner = kCustomers,
    .filter = " WHERE X.CD_CLIENTE IS NOT NULL",
    .fields = {{"CD_CLIENTE", &TCliente::FCd_Cliente},
               {"DS_CATEGORIA", &TCliente::FDs_Categoria},
               {"CD_CATEGORIA", &TCliente::FCd_Categoria},
               {"NOME_CLIENTE", &TCliente::FNome_Cliente},
               {"APELIDO", &TCliente::FApelido},
               {"CPF", &TCliente::FCPF},
               {"TELEFONE", &TCliente::FTelefone},
               {"CELULAR", &TCliente::FCelular},
               {"EMAIL", &TCliente::FEmail},
               {"CONSUMIDOR_FINAL", &TCliente::FConsumidorFinal},
               {"TAB_PRECO_UTIL", &TCliente::FTabela_Preco},
               {"LIMITE_DESCONTO", &TCliente::FLimite_Desconto}},
    .count_field = &TCliente::FQtd_Registro,
    .total_line = "Preparando para receber clientes. Total: ",
    .row_line = shared::row_line("Obtendo Cliente: ", "NOME_CLIENTE"),
    .closing_line = "Cliente - Processo Finalizado.",
    .children =
        {
            shared::children<TCliente, TEnderecoCliente>({
                .statement = kAddresses,
                .key = "CD_CLIENTE",
                .fields = {{"NREG", &TEnderecoCliente::FCd_Endereco},
                           {"CD_CLIENTE", &TEnderecoCliente::FCd_Cliente},
                           {"DS_ENDERECO", &TEnderecoCliente::FDs_Endereco},
                           {"BAIRRO", &TEnderecoCliente::FBairro},
                           {"CEP", &TEnderecoCliente::FCEP},
                           {"CIDADE", &TEnderecoCliente::FCidade},
                           {"ESTADO", &TEnderecoCliente::FEstado},
                           {"PONTO_REF", &TEnderecoCliente::FPonto_Ref},
                           {"TP_ENDERECO", &TEnderecoCliente::FTp_Endereco},
                           {"DS_TIPO_ENDERECO", &TEnderecoCliente::FDs_Tipo_Endereco}},
                .array = &TCliente::FEnderecoCliente,
            }),
            shared::children<TCliente, TContatoCliente>(
                {
                    .statement = kContacts,
                    .key = "CD_CLIENTE",
                    .fields = {{"CD_CONTATO", &TContatoCliente::FCd_Contato},
                               {"CD_CLIENTE", &TContatoCliente::FCd_Cliente},
                               {"NO_CONTATO", &TContatoCliente::FNo_Contato},
                               {"TELEFONE", &TContatoCliente::FTelefone},
                               {"RAMAL", &TContatoCliente::FRamal},
                               {"EMAIL", &TContatoCliente::FEmail}},
                    .array = &TCliente::FContatoCliente,
                }),
        },
};

// The operator code is converted before list_of runs, so a bad code throws before any statement.
// The single CD_OPERADOR binding serves both halves of the union. The fetch mode decides how the
// children are read, and the customer rows come from the same declaration either way.
std::optional<transfer::TListaCliente> run(ServerModule& module, std::string_view vCd_Operador,
                                           std::string_view vTipo, std::int32_t vInicio,
                                           std::int32_t vFim, shared::ChildFetch fetch) {
    const std::int64_t operador = operator_number(vCd_Operador);
    return shared::list_of(&transfer::TListaCliente::FListaCliente, module, kClientes,
                           {{"CD_OPERADOR", operador}}, shared::Page::of(vTipo, vInicio, vFim),
                           fetch);
}

}  // namespace

// The unnamed vData argument is ignored. The children are read with PerWindow.
std::optional<transfer::TListaCliente> GetListaCliente(ServerModule& module, std::string_view,
                                                       std::string_view vCd_Operador,
                                                       std::string_view vTipo, std::int32_t vInicio,
                                                       std::int32_t vFim) {
    return run(module, vCd_Operador, vTipo, vInicio, vFim, shared::ChildFetch::PerWindow);
}

std::optional<transfer::TListaCliente> GetListaClientePorLinha(
    ServerModule& module, std::string_view, std::string_view vCd_Operador, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    // Same parameters and declaration as GetListaCliente; only the child fetch differs, PerRow.
    return run(module, vCd_Operador, vTipo, vInicio, vFim, shared::ChildFetch::PerRow);
}

void bind_cliente(server::rpc::MethodTable& table) {
    // Only GetListaCliente is bound under "Cliente" here; GetListaClientePorLinha is not
    // registered by this function.
    shared::bind_list<GetListaCliente>(table, "Cliente", kClientes);
}

}  // namespace dero::methods::lists
