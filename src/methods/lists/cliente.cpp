// GetListaCliente: the customers an operator may serve from the handheld,
// plus the walk-in customer, ordered by customer code, each with its
// addresses and contacts.

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "errors/error_kind.hpp"
#include "methods/lists/master_data_lists.hpp"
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
    std::string_view text = vCd_Operador;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw Error(ErrorKind::BadArgument,
                    "Código de operador inválido: '" + std::string(vCd_Operador) + "'");
    return number;
}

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

// The children statements select one customer (" = :CD_CLIENTE") or the
// customers of a window (" IN (...)", appended).
constexpr const char* kAddresses =
    "SELECT E.NREG, E.CD_CLIENTE,"
    "       CASE WHEN E.NR_ENDERECO IS NULL THEN E.DS_ENDERECO"
    "            ELSE E.DS_ENDERECO||', '||E.NR_ENDERECO END DS_ENDERECO,"
    "       E.BAIRRO, E.CEP, E.CIDADE, E.ESTADO, E.PONTO_REF, T.TP_ENDERECO,"
    "       T.DS_ENDERECO DS_TIPO_ENDERECO"
    "  FROM ENDERECO E, TIPO_DE_ENDERECO T"
    " WHERE E.TP_ENDERECO = T.TP_ENDERECO"
    "   AND E.CD_CLIENTE";

constexpr const char* kContacts =
    " SELECT NREG CD_CONTATO,         CD_CLIENTE,         NO_CONTATO,         TELEFONE,"
    "         RAMAL,         EMAIL    FROM CONTATO   WHERE CD_CLIENTE";

template <class Child>
struct ChildMapping {
    const char* statement;
    std::vector<shared::ColumnField<Child>> fields;
    std::vector<Child> TCliente::*array;
};

const ChildMapping<TEnderecoCliente> kAddressMapping{
    kAddresses,
    {{"NREG", &TEnderecoCliente::FCd_Endereco},
     {"CD_CLIENTE", &TEnderecoCliente::FCd_Cliente},
     {"DS_ENDERECO", &TEnderecoCliente::FDs_Endereco},
     {"BAIRRO", &TEnderecoCliente::FBairro},
     {"CEP", &TEnderecoCliente::FCEP},
     {"CIDADE", &TEnderecoCliente::FCidade},
     {"ESTADO", &TEnderecoCliente::FEstado},
     {"PONTO_REF", &TEnderecoCliente::FPonto_Ref},
     {"TP_ENDERECO", &TEnderecoCliente::FTp_Endereco},
     {"DS_TIPO_ENDERECO", &TEnderecoCliente::FDs_Tipo_Endereco}},
    &TCliente::FEnderecoCliente,
};

const ChildMapping<TContatoCliente> kContactMapping{
    kContacts,
    {{"CD_CONTATO", &TContatoCliente::FCd_Contato},
     {"CD_CLIENTE", &TContatoCliente::FCd_Cliente},
     {"NO_CONTATO", &TContatoCliente::FNo_Contato},
     {"TELEFONE", &TContatoCliente::FTelefone},
     {"RAMAL", &TContatoCliente::FRamal},
     {"EMAIL", &TContatoCliente::FEmail}},
    &TCliente::FContatoCliente,
};

template <class Child>
Child child_of(const db::ResultSet& rows, std::size_t r, const std::vector<std::size_t>& positions,
               const ChildMapping<Child>& mapping) {
    Child child;
    for (std::size_t f = 0; f < mapping.fields.size(); ++f)
        child.*(mapping.fields[f].field) = rows.rows[r][positions[f]].to_text();
    return child;
}

template <class Child>
std::vector<std::size_t> child_positions(const db::ResultSet& rows,
                                         const ChildMapping<Child>& mapping) {
    std::vector<std::size_t> positions;
    for (const auto& f : mapping.fields)
        positions.push_back(rows.column(f.column));
    return positions;
}

// Customers per statement when a window's children are read together (Oracle
// takes at most 1000 values in one IN list).
constexpr std::size_t kCustomersPerStatement = 500;

// Reads the children of every customer of the window with one statement
// (per 500 customers) and gives each row its own, in the order the
// statement returns them, as the per-customer statement would.
template <class Child>
void attach_window(ServerModule& module, const db::ResultSet& rows, std::vector<TCliente>& items,
                   const ChildMapping<Child>& mapping) {
    const std::size_t code_column = rows.column("CD_CLIENTE");
    std::unordered_map<std::string, std::vector<std::size_t>> items_of;
    std::vector<const db::Value*> codes;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const db::Value& code = rows.rows[r][code_column];
        auto& slot = items_of[code.to_text()];
        if (slot.empty())
            codes.push_back(&code);
        slot.push_back(r);
    }
    for (std::size_t from = 0; from < codes.size(); from += kCustomersPerStatement) {
        const std::size_t to = std::min(codes.size(), from + kCustomersPerStatement);
        std::string sql = mapping.statement;
        sql += " IN (";
        db::Binds binds;
        binds.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            std::string name = "C" + std::to_string(i - from);
            sql += i == from ? ":" : ", :";
            sql += name;
            binds.push_back({std::move(name), *codes[i]});
        }
        sql += ")";
        const db::ResultSet children = module.connection().query(sql, binds);
        if (children.empty())
            continue;
        const auto positions = child_positions(children, mapping);
        const std::size_t owner = children.column("CD_CLIENTE");
        for (std::size_t c = 0; c < children.size(); ++c) {
            auto it = items_of.find(children.rows[c][owner].to_text());
            if (it == items_of.end())
                continue;
            Child child = child_of(children, c, positions, mapping);
            for (std::size_t r : it->second)
                (items[r].*(mapping.array)).push_back(child);
        }
    }
}

void attach_batched(ServerModule& module, const db::ResultSet& rows, std::vector<TCliente>& items) {
    attach_window(module, rows, items, kAddressMapping);
    attach_window(module, rows, items, kContactMapping);
}

// One statement per customer and kind, the customer code given as text.
template <class Child>
void attach_one(ServerModule& module, const std::string& code, TCliente& item,
                const ChildMapping<Child>& mapping) {
    const std::string sql = std::string(mapping.statement) + " = :CD_CLIENTE";
    const db::ResultSet children = module.connection().query(sql, {{"CD_CLIENTE", code}});
    if (children.empty())
        return;
    const auto positions = child_positions(children, mapping);
    for (std::size_t c = 0; c < children.size(); ++c)
        (item.*(mapping.array)).push_back(child_of(children, c, positions, mapping));
}

void attach_per_row(ServerModule& module, const db::ResultSet& rows, std::vector<TCliente>& items) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string code = rows.text(r, "CD_CLIENTE");
        attach_one(module, code, items[r], kAddressMapping);
        attach_one(module, code, items[r], kContactMapping);
    }
}

ListDeclaration<TCliente> customers(
    std::function<void(ServerModule&, const db::ResultSet&, std::vector<TCliente>&)> children) {
    return {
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
        .children = std::move(children),
    };
}

const ListDeclaration<TCliente> kCustomersBatched = customers(attach_batched);
const ListDeclaration<TCliente> kCustomersPerRow = customers(attach_per_row);

std::optional<transfer::TListaCliente> run(ServerModule& module,
                                           const ListDeclaration<TCliente>& list,
                                           std::string_view vCd_Operador, std::string_view vTipo,
                                           std::int64_t vInicio, std::int64_t vFim) {
    const std::int64_t operador = operator_number(vCd_Operador);
    return shared::list_of(&transfer::TListaCliente::FListaCliente, module, list,
                           {{"CD_OPERADOR", operador}}, shared::Page::of(vTipo, vInicio, vFim));
}

}  // namespace

std::optional<transfer::TListaCliente> GetListaCliente(ServerModule& module, std::string_view,
                                                       std::string_view vCd_Operador,
                                                       std::string_view vTipo, std::int64_t vInicio,
                                                       std::int64_t vFim) {
    return run(module, kCustomersBatched, vCd_Operador, vTipo, vInicio, vFim);
}

std::optional<transfer::TListaCliente> GetListaClientePorLinha(
    ServerModule& module, std::string_view, std::string_view vCd_Operador, std::string_view vTipo,
    std::int64_t vInicio, std::int64_t vFim) {
    return run(module, kCustomersPerRow, vCd_Operador, vTipo, vInicio, vFim);
}

}  // namespace dero::methods::lists
