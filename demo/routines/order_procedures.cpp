// The order package of the suite as the demo emulates it: PCK_GESTAO_WEB
// (document header, lines, removal of lines, closing, cancellation),
// PCK_FISCAL.P_CALCULA_IMPOSTO, PCK_FINANCEIRO.P_GERA_VENCIMENTO and
// P_ATUALIZA_GRADE_ACRESCIMO. Business errors (an unknown customer or
// product, ...) are reported in the procedure's error position; a malformed
// call raises an ORA-20xxx error. demo/README.md lists them.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <variant>

#include "routines/arithmetic.hpp"
#include "routines/definitions.hpp"
#include "routines/document_kinds.hpp"
#include "routines/register.hpp"
#include "routines/values.hpp"

namespace dero::demo {
namespace {

using Values = std::vector<db::Value>;
// Shorthands for the output directions in the parameter lists of register_order_procedures.
constexpr auto Out = db::Direction::Out;
constexpr auto InOut = db::Direction::InOut;

// A value that is not an integer becomes NULL instead of failing the call.
db::Value integer_or_null(const db::Value& value) {
    const auto n = integer_of(value);
    return n ? db::Value(*n) : db::Value();
}

// A blank value becomes NULL; anything else is stored as its text.
db::Value text_or_null(const db::Value& value) {
    return is_blank(value) ? db::Value() : db::Value(text_of(value));
}

// True when the query returns at least one row.
bool exists(db::Session& session, const std::string& sql, const db::Binds& binds) {
    return !session.query(sql, binds).empty();
}

// The document's version: budgets keep several (CD_SEQUENCIA); a version of
// 0 or none means the latest. Other kinds have none (0).
std::int64_t version_of(db::Session& session, const DocumentKind& kind, std::int64_t code,
                        const db::Value& given) {
    if (!kind.versioned)
        return 0;
    // Zero, negative or non-integer versions fall through to the latest one. Example: budget 7
    // with versions 1 to 3, asked for 0, gives 3.
    if (auto v = integer_of(given); v && *v > 0)
        return *v;
    const auto latest = integer_of(
        scalar(session, "SELECT MAX(CD_SEQUENCIA) FROM ORCAMENTO WHERE CD_ORCAMENTO = :CODIGO",
               {{"CODIGO", db::Value(code)}}));
    // A budget with no rows (MAX is NULL) is treated as version 1. The existence check that
    // follows then decides whether it is found.
    return latest.value_or(1);
}

// WHERE conditions on the header and on the line tables of one document.
std::string header_condition(const DocumentKind& kind) {
    // For a budget this gives "CD_ORCAMENTO = :CODIGO AND CD_SEQUENCIA = :VERSAO"; for a
    // quotation, "CD_COTACAO = :CODIGO". Use it with document_binds, which supplies exactly these
    // names.
    std::string sql = std::string(kind.key) + " = :CODIGO";
    if (kind.versioned)
        sql += " AND CD_SEQUENCIA = :VERSAO";
    return sql;
}

// Line tables keep the budget version in CD_SEQUENCIA_ORC because their own CD_SEQUENCIA numbers
// the lines, as next_line_sequence relies on.
std::string line_condition(const DocumentKind& kind) {
    std::string sql = std::string(kind.product_key) + " = :CODIGO";
    if (kind.versioned)
        sql += " AND CD_SEQUENCIA_ORC = :VERSAO";
    return sql;
}

// :VERSAO is bound only for versioned kinds, matching the header and line conditions, so the
// conditions and the binds must come from the same kind.
db::Binds document_binds(const DocumentKind& kind, std::int64_t code, std::int64_t version) {
    db::Binds binds{{"CODIGO", db::Value(code)}};
    if (kind.versioned)
        binds.push_back({"VERSAO", db::Value(version)});
    return binds;
}

bool document_exists(db::Session& session, const DocumentKind& kind, std::int64_t code,
                     std::int64_t version) {
    return exists(session,
                  "SELECT 1 FROM " + std::string(kind.header) + " WHERE " + header_condition(kind),
                  document_binds(kind, code, version));
}

// Numbers lines from 1 within one document and version, as MAX + 1 over that document's lines.
// Products and services are numbered separately because each passes its own table.
std::int64_t next_line_sequence(db::Session& session, const DocumentKind& kind, const char* table,
                                std::int64_t code, std::int64_t version) {
    const auto last = integer_of(scalar(
        session,
        "SELECT MAX(CD_SEQUENCIA) FROM " + std::string(table) + " WHERE " + line_condition(kind),
        document_binds(kind, code, version)));
    return last.value_or(0) + 1;
}

// Draws the next value of the named sequence; the name is pasted into the SQL text.
std::int64_t next_value(db::Session& session, const std::string& sequence) {
    return scalar(session, "SELECT " + sequence + ".NEXTVAL FROM DUAL").as_integer();
}

std::string label(std::int64_t n) {
    return std::to_string(n);
}

// --- PCK_GESTAO_WEB.P_GERA_PEDIDO -------------------------------------------

void gera_pedido(db::Session& session, Values& v) {
    // Business errors don't raise. They clear V_CODIGO and put the message in V_ERRO, and the
    // caller must check V_ERRO.
    auto fail = [&](const std::string& message) {
        v[13] = db::Value();
        v[14] = db::Value(message);
    };
    const auto kind = document_kind(text_of(v[0]));
    if (!kind)
        return fail("Tipo de pedido inválido: " + text_of(v[0]));
    const auto cliente = integer_of(v[1]);
    if (!cliente)
        return fail("Cliente não informado");
    // The row proves the customer exists. TP_CLIENTE is copied onto counter sales.
    auto customer = session.query("SELECT TP_CLIENTE FROM CLIENTE WHERE CD_CLIENTE = :CLIENTE",
                                  {{"CLIENTE", db::Value(*cliente)}});
    if (customer.empty())
        return fail("Cliente " + label(*cliente) + " não encontrado");
    // The company (V_ID) is required and must exist in EMPRESA.
    const auto empresa = integer_of(v[3]);
    if (!empresa)
        return fail("Empresa não informada (o operador não tem estoque com empresa)");
    if (!exists(session, "SELECT 1 FROM EMPRESA WHERE ID = :ID", {{"ID", db::Value(*empresa)}})) {
        return fail("Empresa " + label(*empresa) + " não encontrada");
    }
    const auto operador = integer_of(v[17]);
    // Operator, payment form and payment type are each optional. When one is given it must be an
    // integer that exists, otherwise the call fails with its own message.
    if (!is_blank(v[17]) &&
        (!operador || !exists(session, "SELECT 1 FROM OPERADOR WHERE CD_OPERADOR = :OPERADOR",
                              {{"OPERADOR", db::Value(*operador)}}))) {
        return fail("Operador " + text_of(v[17]) + " não encontrado");
    }
    const auto forma = integer_of(v[11]);
    if (!is_blank(v[11]) &&
        (!forma ||
         !exists(session, "SELECT 1 FROM FORMAS_DE_PAGAMENTO WHERE CD_FORMA_PAGTO = :FORMA",
                 {{"FORMA", db::Value(*forma)}}))) {
        return fail("Forma de pagamento " + text_of(v[11]) + " não encontrada");
    }
    const auto tipo_pagto = integer_of(v[22]);
    if (!is_blank(v[22]) &&
        (!tipo_pagto ||
         !exists(session, "SELECT 1 FROM TIPO_DE_PAGAMENTO WHERE CD_TIPO_PAGTO = :TIPO",
                 {{"TIPO", db::Value(*tipo_pagto)}}))) {
        return fail("Tipo de pagamento " + text_of(v[22]) + " não encontrado");
    }

    // A document the handheld made effective ('M') takes the mobile status,
    // any other stays open (status 1).
    db::Value status(std::int64_t{1});
    // Only V_ORIGEM 'M' reads the mobile status from the parameters. A non-integer parameter value
    // leaves the status NULL.
    if (text_of(v[16]) == "M") {
        status = integer_or_null(
            scalar(session, "SELECT F_VERIFICA_PARAMETRO('CD_STATUS_COTACAO_MOBILE') FROM DUAL"));
    }
    // Takes the lowest category linking the customer to the operator. With no operator the bind is
    // NULL, "= NULL" matches no row, and the category is NULL.
    const db::Value categoria =
        scalar(session,
               "SELECT MIN(CD_CATEGORIA) FROM CLIENTE_CATEGORIA_OPERADOR WHERE CD_CLIENTE = "
               ":CLIENTE AND CD_OPERADOR = :OPERADOR",
               {{"CLIENTE", db::Value(*cliente)},
                {"OPERADOR", operador ? db::Value(*operador) : db::Value()}});
    // The customer's lowest address NREG serves as both the customer address and the ICMS address.
    const db::Value endereco =
        scalar(session, "SELECT MIN(NREG) FROM ENDERECO WHERE CD_CLIENTE = :CLIENTE",
               {{"CLIENTE", db::Value(*cliente)}});
    // A given delivery address wins. Otherwise the lowest address of the delivery type set in the
    // parameters is used, which may be NULL.
    db::Value entrega = integer_or_null(v[26]);
    if (entrega.is_null()) {
        entrega = scalar(session,
                         "SELECT MIN(NREG) FROM ENDERECO WHERE CD_CLIENTE = :CLIENTE "
                         "   AND TP_ENDERECO = F_VERIFICA_PARAMETRO('COD_TIPO_ENDERECO_ENTREGA')",
                         {{"CLIENTE", db::Value(*cliente)}});
    }

    // The number is drawn from the kind's own sequence before the insert, and it is what V_CODIGO
    // returns.
    const std::int64_t number = next_value(session, kind->sequence);
    // Columns and placeholders grow in parallel strings. Every piece added must add one column and
    // one matching placeholder, or the INSERT breaks.
    std::string columns = std::string(kind->key) + ", " + kind->date;
    std::string values = ":CODIGO, SYSDATE";
    db::Binds binds{{"CODIGO", db::Value(number)}};
    // A new budget always starts as version 1.
    if (kind->versioned) {
        columns += ", CD_SEQUENCIA";
        values += ", 1";
    }
    if (kind->counter_sale) {
        columns += ", TP_CLIENTE";
        values += ", :TP_CLIENTE";
        binds.push_back({"TP_CLIENTE", customer.rows[0][0]});
    }
    // Names the placeholder after its column, so each bind name matches the column it fills.
    auto add = [&](const char* column, db::Value value) {
        columns += std::string(", ") + column;
        values += std::string(", :") + column;
        binds.push_back({column, std::move(value)});
    };
    add("CD_CLIENTE", db::Value(*cliente));
    add("ID", db::Value(*empresa));
    add("CD_OPERADOR", operador ? db::Value(*operador) : db::Value());
    add("CD_OPERADOR_REALIZACAO", operador ? db::Value(*operador) : db::Value());
    add("CD_CATEGORIA", categoria);
    add("CD_ESTOQUE", integer_or_null(v[24]));
    add("CD_STATUS", status);
    add("CD_FORMA_PAGTO", forma ? db::Value(*forma) : db::Value());
    add("CD_TIPO_PAGTO", tipo_pagto ? db::Value(*tipo_pagto) : db::Value());
    add("CD_TRANSPORTADORA", integer_or_null(v[9]));
    add("CD_CONTATO", integer_or_null(v[18]));
    add("NREG_ENDERECO_CLI", endereco);
    add("NREG_ENDERECO_ENTREGA", entrega);
    add("NREG_ENDERECO_ICMS", endereco);
    add("OBSERVACAO", text_or_null(v[2]));
    add("PLACA", text_or_null(v[8]));
    // A blank collection type defaults to 'E'.
    add("TIPO_COLETA_REC", is_blank(v[10]) ? db::Value("E") : db::Value(text_of(v[10])));
    add("ORIGEM", text_or_null(v[16]));
    add("DINAMICO_CLIENTE", text_or_null(v[19]));
    add("DINAMICO1", text_or_null(v[20]));
    add("DINAMICO2", text_or_null(v[21]));
    add("NR_DOCUMENTO_FINANCEIRO", text_or_null(v[28]));
    // Blank amounts are stored as 0, not NULL. The net total comes from V_VL_TOTAL.
    add("DESCONTO", db::Value(number_of(v[5]).value_or(0)));
    add("VL_FRETE", db::Value(number_of(v[6]).value_or(0)));
    add("VL_TOTAL_LIQUIDO", db::Value(number_of(v[4]).value_or(0)));
    // DT_CADASTRO is appended here, outside the parallel lists, and is filled with SYSDATE.
    session.execute("INSERT INTO " + std::string(kind->header) + " (" + columns +
                        ", DT_CADASTRO) VALUES (" + values + ", SYSDATE)",
                    binds);
    // On success V_CODIGO carries the new number and V_ERRO is cleared.
    v[13] = db::Value(number);
    v[14] = db::Value();
}

// --- lines -----------------------------------------------------------------

struct Document {
    // A copy of the table entry, so the Document does not depend on where it was found.
    DocumentKind kind;
    std::int64_t code;
    // 0 for kinds that are not versioned; otherwise the resolved budget version.
    std::int64_t version;
};

// The document named by positions `kind_at` and `code_at`, or the error text.
std::variant<Document, std::string> find_document(db::Session& session, const db::Value& kind_value,
                                                  const db::Value& code_value,
                                                  const db::Value& version_value) {
    const auto kind = document_kind(text_of(kind_value));
    if (!kind)
        return "Tipo de pedido inválido: " + text_of(kind_value);
    const auto code = integer_of(code_value);
    if (!code)
        return "Documento não informado";
    // The version is resolved before the existence check, so an unknown budget version is reported
    // as the document not being found.
    const std::int64_t version = version_of(session, *kind, *code, version_value);
    if (!document_exists(session, *kind, *code, version)) {
        // Example message: "Documento O 15 não encontrado".
        return std::string("Documento ") + kind->code + " " + label(*code) + " não encontrado";
    }
    return Document{*kind, *code, version};
}

// Validates and appends one product line to an existing document. Errors go to V_ERRO at position
// 9, and it is cleared on success.
void gera_itens_pedido(db::Session& session, Values& v) {
    auto fail = [&](const std::string& message) { v[9] = db::Value(message); };
    // A NULL version is passed, so lines always go to a budget's latest version.
    auto found = find_document(session, v[0], v[1], db::Value());
    if (auto* error = std::get_if<std::string>(&found))
        return fail(*error);
    const auto& doc = std::get<Document>(found);
    const std::string produto = text_of(v[2]);
    auto product = session.query(
        "SELECT ATIVO, VL_VENDA, PC_IPI, PC_ICMS, PESO FROM PRODUTO WHERE CD_PRODUTO = :PRODUTO",
        {{"PRODUTO", db::Value(produto)}});
    if (product.empty())
        return fail("Produto " + produto + " não encontrado");
    // The product must be marked active with 'S'. Any other value, including NULL, refuses it.
    if (text_of(product.rows[0][0]) != "S")
        return fail("Produto " + produto + " inativo");
    const auto quantidade = number_of(v[3]);
    if (!quantidade || *quantidade <= 0)
        return fail("Quantidade inválida para o produto " + produto);
    // A blank unit price falls back to the product's VL_VENDA. A given 0 is accepted, and only
    // negatives are refused.
    const auto unitario = is_blank(v[4]) ? number_of(product.rows[0][1]) : number_of(v[4]);
    if (!unitario || *unitario < 0)
        return fail("Valor unitário inválido para o produto " + produto);

    const double total = round_abnt(*quantidade * *unitario, 2);
    // Example: 3 at 2.50 gives total 7.50. V_VL_DESCONTO 1 with V_PC_DESCONTO 10 gives a discount
    // of 1 + 0.75 = 1.75. An increase of 0.50 makes the net total 7.50 - 1.75 + 0.50 = 6.25.
    const double desconto =
        number_of(v[5]).value_or(0) + round_abnt(total * number_of(v[7]).value_or(0) / 100.0, 2);
    const double acrescimo = number_of(v[6]).value_or(0);
    const char* table = doc.kind.products;
    std::string columns =
        std::string("NREG, ") + doc.kind.product_key +
        ", CD_SEQUENCIA, CD_PRODUTO, QUANTIDADE, VL_UNITARIO, VL_UNITARIO_ACRESCIMO, VL_DESCONTO, "
        "VL_ACRESCIMO, VL_AGENCIAMENTO, VL_TOTAL, VL_TOTAL_LIQUIDO, PC_IPI, PC_ICMS, PESO_TOTAL, "
        "ITEM_REJEITADO, QTD_DEVOLUCAO, CD_ESTOQUE, CD_CFOP, CD_CONTRATO, TP_CONTRATO, "
        "NREG_ESCALONADO, VL_UNITARIO_ESCALONADO, OBSERVACAO";
    // :UNITARIO fills both VL_UNITARIO and VL_UNITARIO_ACRESCIMO. The stock subquery reads the
    // header through header_condition, which reuses the same :CODIGO and :VERSAO binds as the
    // line. CD_CFOP and the rejection and return columns are fixed literals.
    std::string values =
        ":NREG, :CODIGO, :SEQUENCIA, :PRODUTO, :QUANTIDADE, :UNITARIO, :UNITARIO, :DESCONTO, "
        ":ACRESCIMO, "
        ":AGENCIAMENTO, :TOTAL, :LIQUIDO, :PC_IPI, :PC_ICMS, :PESO, 'N', 0, "
        "(SELECT CD_ESTOQUE FROM " +
        std::string(doc.kind.header) + " WHERE " + header_condition(doc.kind) +
        "), 5102, :CONTRATO, :TP_CONTRATO, :ESCALONADO, :UNITARIO_ESCALONADO, :OBSERVACAO";
    // Counter-sale lines repeat the quantity in QTD_PRODUTO.
    if (doc.kind.counter_sale) {
        columns += ", QTD_PRODUTO";
        values += ", :QUANTIDADE";
    }
    if (doc.kind.versioned) {
        columns += ", CD_SEQUENCIA_ORC";
        values += ", :VERSAO";
    }
    // The document binds go first, so :CODIGO and :VERSAO serve both the line's own key and the
    // stock subquery.
    db::Binds binds = document_binds(doc.kind, doc.code, doc.version);
    // The total weight is stored only when the product has a weight; otherwise it is NULL.
    const auto peso = number_of(product.rows[0][4]);
    binds.insert(
        binds.end(),
        {{"NREG", db::Value(next_value(session, "SEQ_PECAS_PEDIDO"))},
         {"SEQUENCIA",
          db::Value(next_line_sequence(session, doc.kind, table, doc.code, doc.version))},
         {"PRODUTO", db::Value(produto)},
         {"QUANTIDADE", db::Value(*quantidade)},
         {"UNITARIO", db::Value(*unitario)},
         {"DESCONTO", db::Value(desconto)},
         {"ACRESCIMO", db::Value(acrescimo)},
         {"AGENCIAMENTO", db::Value(number_of(v[8]).value_or(0))},
         {"TOTAL", db::Value(total)},
         {"LIQUIDO", db::Value(round_abnt(total - desconto + acrescimo, 2))},
         {"PC_IPI", product.rows[0][2]},
         {"PC_ICMS", product.rows[0][3]},
         {"PESO", peso ? db::Value(*peso * *quantidade) : db::Value()},
         {"CONTRATO", integer_or_null(v[11])},
         {"TP_CONTRATO", text_or_null(v[15])},
         {"ESCALONADO", integer_or_null(v[12])},
         {"UNITARIO_ESCALONADO", number_of(v[13]) ? db::Value(*number_of(v[13])) : db::Value()},
         {"OBSERVACAO", text_or_null(v[14])}});
    session.execute(
        "INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + values + ")", binds);
    v[9] = db::Value();
}

// Appends one service line. Position 7 is in-out: the contract type comes in, and the error
// message goes out.
void gera_itens_servico(db::Session& session, Values& v) {
    // The contract type must be read before anything can fail, because fail overwrites the same
    // position.
    const db::Value tp_contrato = text_or_null(v[7]);
    auto fail = [&](const std::string& message) { v[7] = db::Value(message); };
    auto found = find_document(session, v[0], v[1], db::Value());
    if (auto* error = std::get_if<std::string>(&found))
        return fail(*error);
    const auto& doc = std::get<Document>(found);
    // Counter sales have no service table (nullptr), so their service lines are refused.
    if (!doc.kind.services)
        return fail("Venda balcão não aceita serviços");
    const auto servico = integer_of(v[2]);
    if (!servico)
        return fail("Serviço inválido: " + text_of(v[2]));
    // The price is the index value for the private insurer named in PARAMETROS. When there is
    // none, it is the service's own VL_SERVICO.
    auto service = session.query(
        "SELECT S.ATIVO, NVL((SELECT SI.VALOR FROM SEGURADORA_INDICE SI WHERE SI.CD_INDICE = "
        "S.CD_INDICE "
        "   AND SI.CD_SEGURADORA = (SELECT CD_SEGURADORA_PARTICULAR FROM PARAMETROS)), "
        "S.VL_SERVICO) "
        "  FROM SERVICO S WHERE S.CD_SERVICO = :SERVICO",
        {{"SERVICO", db::Value(*servico)}});
    if (service.empty())
        return fail("Serviço " + label(*servico) + " não encontrado");
    if (text_of(service.rows[0][0]) != "S")
        return fail("Serviço " + label(*servico) + " inativo");
    const auto quantidade = number_of(v[3]);
    if (!quantidade || *quantidade <= 0)
        return fail("Quantidade inválida para o serviço " + label(*servico));
    const auto unitario = is_blank(v[4]) ? number_of(service.rows[0][1]) : number_of(v[4]);
    if (!unitario || *unitario < 0)
        return fail("Valor unitário inválido para o serviço " + label(*servico));

    std::string columns =
        std::string("NREG, ") + doc.kind.product_key +
        ", CD_SEQUENCIA, CD_SERVICO, QUANTIDADE, QTD_HORAS, VL_UNITARIO, VL_TOTAL, VL_DESCONTO, "
        "VL_ACRESCIMO, ITEM_REJEITADO, OBSERVACAO, CD_CONTRATO, TP_CONTRATO";
    // The quantity fills both QUANTIDADE and QTD_HORAS. Discount and increase start at 0.
    std::string values =
        ":NREG, :CODIGO, :SEQUENCIA, :SERVICO, :QUANTIDADE, :QUANTIDADE, :UNITARIO, :TOTAL, 0, 0, "
        "'N', "
        ":OBSERVACAO, :CONTRATO, :TP_CONTRATO";
    if (doc.kind.versioned) {
        columns += ", CD_SEQUENCIA_ORC";
        values += ", :VERSAO";
    }
    db::Binds binds = document_binds(doc.kind, doc.code, doc.version);
    // Line numbers come from the services table, so service and product lines are numbered
    // independently.
    binds.insert(binds.end(),
                 {{"NREG", db::Value(next_value(session, "SEQ_SERVICOS_PEDIDO"))},
                  {"SEQUENCIA", db::Value(next_line_sequence(session, doc.kind, doc.kind.services,
                                                             doc.code, doc.version))},
                  {"SERVICO", db::Value(*servico)},
                  {"QUANTIDADE", db::Value(*quantidade)},
                  {"UNITARIO", db::Value(*unitario)},
                  {"TOTAL", db::Value(round_abnt(*quantidade * *unitario, 2))},
                  {"OBSERVACAO", text_or_null(v[6])},
                  {"CONTRATO", integer_or_null(v[5])},
                  {"TP_CONTRATO", tp_contrato}});
    session.execute("INSERT INTO " + std::string(doc.kind.services) + " (" + columns +
                        ") VALUES (" + values + ")",
                    binds);
    // On success position 7 is cleared, so the contract type passed in is not echoed back.
    v[7] = db::Value();
}

// A document for the procedures that report no error position: a bad one raises.
Document required_document(db::Session& session, const db::Value& kind, const db::Value& code,
                           const db::Value& version) {
    // Any error from find_document, such as a bad kind, a missing code or an unknown document,
    // raises ORA-20002 here.
    auto found = find_document(session, kind, code, version);
    if (auto* error = std::get_if<std::string>(&found))
        raise_application_error(20002, *error);
    return std::get<Document>(found);
}

// The third parameter is the version, not a line number. Every product and service line of that
// version is deleted, together with the document's installments and tax rows. The header stays.
void exclui_itens_pedido(db::Session& session, Values& v) {
    const Document doc = required_document(session, v[0], v[1], v[2]);
    const db::Binds binds = document_binds(doc.kind, doc.code, doc.version);
    session.execute(
        "DELETE FROM " + std::string(doc.kind.products) + " WHERE " + line_condition(doc.kind),
        binds);
    if (doc.kind.services) {
        session.execute(
            "DELETE FROM " + std::string(doc.kind.services) + " WHERE " + line_condition(doc.kind),
            binds);
    }
    // Installments are matched by kind letter and code alone, so the rows of every version of a
    // budget go.
    const db::Binds own{{"TIPO", db::Value(std::string(1, doc.kind.code))},
                        {"CODIGO", db::Value(doc.code)}};
    session.execute("DELETE FROM VENCIMENTO_PEDIDO WHERE TIPO_PEDIDO = :TIPO AND CODIGO = :CODIGO",
                    own);
    // Tax rows are matched by code and by the kind's tax-name prefix, which covers both its "-P"
    // and "-S" runs, across all versions.
    session.execute("DELETE FROM IMPOSTO_PEDIDO WHERE CODIGO = :CODIGO AND TIPO LIKE :PREFIXO",
                    {{"CODIGO", db::Value(doc.code)},
                     {"PREFIXO", db::Value(std::string(doc.kind.tax_name) + "%")}});
}

// --- P_ATUALIZA_GRADE_ACRESCIMO ---------------------------------------------

void atualiza_grade_acrescimo(db::Session& session, Values& v) {
    // The kind comes from the grid table name in V_TABELA; an unknown name raises 20003.
    const auto kind = document_kind_by_grid_name(text_of(v[2]));
    if (!kind)
        raise_application_error(20003,
                                "Tabela inválida para a grade de acréscimo: " + text_of(v[2]));
    // Position 0 is the code and position 1 is the version, which is the reverse of the order the
    // other procedures use.
    const Document doc =
        required_document(session, db::Value(std::string(1, kind->code)), v[0], v[1]);
    const db::Binds binds = document_binds(doc.kind, doc.code, doc.version);
    // The percent comes from the payment form on the header. With no form there is no joined row,
    // and the percent is 0.
    const double percent =
        number_of(
            scalar(
                session,
                "SELECT NVL(F.PC_ACRESCIMO, 0) FROM " + std::string(doc.kind.header) +
                    " C, FORMAS_DE_PAGAMENTO F WHERE C.CD_FORMA_PAGTO = F.CD_FORMA_PAGTO AND C." +
                    header_condition(doc.kind),
                binds))
            .value_or(0);
    // Recomputes from VL_UNITARIO and VL_TOTAL each time, so running it again gives the same
    // values rather than compounding.
    auto lines =
        session.query("SELECT NREG, NVL(VL_UNITARIO, 0), NVL(VL_TOTAL, 0) FROM " +
                          std::string(doc.kind.products) + " WHERE " + line_condition(doc.kind),
                      binds);
    for (const auto& line : lines.rows) {
        const double unitario = number_of(line[1]).value_or(0);
        const double total = number_of(line[2]).value_or(0);
        // Example at 5%: unit 10 becomes 10.5000 (4 places), and a total of 30 gets an increase of
        // 1.50 (2 places). This overwrites any VL_ACRESCIMO stored when the line was inserted.
        session.execute("UPDATE " + std::string(doc.kind.products) +
                            " SET VL_UNITARIO_ACRESCIMO = :UNITARIO, VL_ACRESCIMO = :ACRESCIMO "
                            "WHERE NREG = :NREG",
                        {{"UNITARIO", db::Value(round_abnt(unitario * (1 + percent / 100.0), 4))},
                         {"ACRESCIMO", db::Value(round_abnt(total * percent / 100.0, 2))},
                         {"NREG", line[0]}});
    }
}

// --- PCK_FISCAL.P_CALCULA_IMPOSTO -------------------------------------------

void calcula_imposto(db::Session& session, Values& v) {
    // The run name, such as "COTACAO-P", picks both the document kind and whether products or
    // services are taxed. An unknown name raises 20004.
    const std::string name = text_of(v[0]);
    const auto run = tax_run(name);
    if (!run)
        raise_application_error(20004, "Tipo de cálculo de imposto inválido: " + name);
    const Document doc =
        required_document(session, db::Value(std::string(1, run->kind.code)), v[1], v[2]);
    const db::Binds binds = document_binds(doc.kind, doc.code, doc.version);
    // Accumulates one tax across the lines: the sum of the bases and the sum of the per-line
    // values.
    struct Tax {
        const char* name;
        double base = 0;
        double value = 0;
    };
    std::vector<Tax> taxes;
    if (!run->services) {
        // IPI and ICMS share the same base on every line, so their base totals are always equal.
        Tax ipi{"IPI"}, icms{"ICMS"};
        // Rejected lines are left out. The base is total minus discount plus increase, with each
        // NULL counting as 0.
        auto lines = session.query(
            "SELECT NREG, NVL(VL_TOTAL, 0) - NVL(VL_DESCONTO, 0) + NVL(VL_ACRESCIMO, 0), "
            "NVL(PC_IPI, 0), NVL(PC_ICMS, 0) "
            "  FROM " +
                std::string(doc.kind.products) + " WHERE ITEM_REJEITADO = 'N' AND " +
                line_condition(doc.kind),
            binds);
        for (const auto& line : lines.rows) {
            const double base = number_of(line[1]).value_or(0);
            // Each line's tax is rounded before it is summed. Example: base 100 with IPI 10% and
            // ICMS 18% gives 10.00 and 18.00. VL_TOTAL_LIQUIDO_IMPOSTO becomes 110.00, because
            // only IPI is added.
            const double vl_ipi = round_abnt(base * number_of(line[2]).value_or(0) / 100.0, 2);
            const double vl_icms = round_abnt(base * number_of(line[3]).value_or(0) / 100.0, 2);
            session.execute("UPDATE " + std::string(doc.kind.products) +
                                " SET VL_IPI = :IPI, VL_ICMS = :ICMS, VL_TOTAL_LIQUIDO_IMPOSTO = "
                                ":TOTAL WHERE NREG = :NREG",
                            {{"IPI", db::Value(vl_ipi)},
                             {"ICMS", db::Value(vl_icms)},
                             {"TOTAL", db::Value(round_abnt(base + vl_ipi, 2))},
                             {"NREG", line[0]}});
            ipi.base += base;
            ipi.value += vl_ipi;
            icms.base += base;
            icms.value += vl_icms;
        }
        taxes = {ipi, icms};
    } else {
        Tax iss{"ISS"};
        // The ISS rate comes from each line's SERVICO row; a line without a matching service is
        // left out by the join.
        auto lines = session.query(
            "SELECT L.NREG, NVL(L.VL_TOTAL, 0) - NVL(L.VL_DESCONTO, 0) + NVL(L.VL_ACRESCIMO, 0), "
            "NVL(S.PC_ISS, 0) "
            "  FROM " +
                std::string(doc.kind.services) +
                " L, SERVICO S WHERE L.CD_SERVICO = S.CD_SERVICO "
                "   AND L.ITEM_REJEITADO = 'N' AND L." +
                line_condition(doc.kind),
            binds);
        for (const auto& line : lines.rows) {
            const double base = number_of(line[1]).value_or(0);
            const double vl_iss = round_abnt(base * number_of(line[2]).value_or(0) / 100.0, 2);
            session.execute("UPDATE " + std::string(doc.kind.services) +
                                " SET VL_ISS = :ISS WHERE NREG = :NREG",
                            {{"ISS", db::Value(vl_iss)}, {"NREG", line[0]}});
            iss.base += base;
            iss.value += vl_iss;
        }
        taxes = {iss};
    }
    // Earlier rows for this run and code are deleted first, so running it again replaces them. The
    // version is not part of the match.
    session.execute("DELETE FROM IMPOSTO_PEDIDO WHERE TIPO = :TIPO AND CODIGO = :CODIGO",
                    {{"TIPO", db::Value(name)}, {"CODIGO", db::Value(doc.code)}});
    // One row per tax is written even when no line qualified; such a row then has base and value
    // 0.
    for (const auto& tax : taxes) {
        session.execute(
            "INSERT INTO IMPOSTO_PEDIDO (NREG, TIPO, CODIGO, CD_SEQUENCIA, IMPOSTO, BASE, VALOR, "
            "ID) "
            "VALUES (SEQ_IMPOSTO_PEDIDO.NEXTVAL, :TIPO, :CODIGO, :VERSAO, :IMPOSTO, :BASE, :VALOR, "
            ":ID)",
            {{"TIPO", db::Value(name)},
             {"CODIGO", db::Value(doc.code)},
             {"VERSAO", db::Value(doc.version)},
             {"IMPOSTO", db::Value(tax.name)},
             {"BASE", db::Value(round_abnt(tax.base, 2))},
             {"VALOR", db::Value(round_abnt(tax.value, 2))},
             {"ID", integer_or_null(v[3])}});
    }
}

// --- PCK_FINANCEIRO.P_GERA_VENCIMENTO ----------------------------------------

std::optional<DateTime> parse_day(const std::string& text) {
    // Reads day/month/year. The %c tail makes any text after the year count as a fourth field, so
    // a count of 3 means nothing followed.
    int d = 0, m = 0, y = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d/%d/%d%c", &d, &m, &y, &tail) != 3)
        return std::nullopt;
    DateTime date = DateTime::date(y, m, d);
    // valid() rejects day or month numbers that sscanf accepted but that form no calendar date.
    if (!date.valid())
        return std::nullopt;
    return date;
}

// The kind is the last parameter (position 7) and the code and version come before it.
// Installments of the header's net total replace any that existed.
void gera_vencimento(db::Session& session, Values& v) {
    const Document doc = required_document(session, v[7], v[5], v[6]);
    const auto forma = integer_of(v[0]);
    // With no payment form the bind is NULL, which matches no row and raises. That is why *forma
    // is always set below.
    auto form = session.query(
        "SELECT NVL(QTD_PARCELAS, 1), NVL(DIAS_INTERVALO, 30) FROM FORMAS_DE_PAGAMENTO WHERE "
        "CD_FORMA_PAGTO = :FORMA",
        {{"FORMA", forma ? db::Value(*forma) : db::Value()}});
    if (form.empty())
        raise_application_error(20005, "Forma de pagamento " + text_of(v[0]) + " não encontrada");
    const auto first = parse_day(text_of(v[2]));
    if (!first)
        raise_application_error(20005, "Data da entrada inválida: " + text_of(v[2]));
    // A form with 0 or negative installments still gives one installment.
    const std::int64_t count = std::max<std::int64_t>(1, integer_of(form.rows[0][0]).value_or(1));
    const std::int64_t interval = integer_of(form.rows[0][1]).value_or(30);
    const double total =
        number_of(scalar(session,
                         "SELECT NVL(VL_TOTAL_LIQUIDO, 0) FROM " + std::string(doc.kind.header) +
                             " WHERE " + header_condition(doc.kind),
                         document_binds(doc.kind, doc.code, doc.version)))
            .value_or(0);
    const db::Binds own{{"TIPO", db::Value(std::string(1, doc.kind.code))},
                        {"CODIGO", db::Value(doc.code)}};
    // Old installments go before the total is checked, so a document with a total of 0 ends with
    // none.
    session.execute("DELETE FROM VENCIMENTO_PEDIDO WHERE TIPO_PEDIDO = :TIPO AND CODIGO = :CODIGO",
                    own);
    if (total <= 0)
        return;
    // Every installment but the last is the rounded share, and the last takes the remainder.
    // Example: 100 over 3 gives 33.33, 33.33, 33.34.
    const double share = round_abnt(total / static_cast<double>(count), 2);
    for (std::int64_t i = 1; i <= count; ++i) {
        const double value =
            i < count ? share : round_abnt(total - share * static_cast<double>(count - 1), 2);
        // Due dates step from the entry date by the form's interval in days: the first installment
        // falls on the entry date itself.
        const DateTime due =
            DateTime::from_julian(first->to_julian() + static_cast<double>((i - 1) * interval));
        session.execute(
            "INSERT INTO VENCIMENTO_PEDIDO (NREG, TIPO_PEDIDO, CODIGO, CD_SEQUENCIA, PARCELA, "
            "DT_VENCIMENTO, VALOR, "
            "CD_FORMA_PAGTO, CD_TIPO_PAGTO, CD_TRANSPORTADORA, VL_FRETE) VALUES "
            "(SEQ_VENCIMENTO_PEDIDO.NEXTVAL, "
            ":TIPO, :CODIGO, :VERSAO, :PARCELA, :VENCIMENTO, :VALOR, :FORMA, :TIPO_PAGTO, "
            ":TRANSPORTADORA, :FRETE)",
            {{"TIPO", db::Value(std::string(1, doc.kind.code))},
             {"CODIGO", db::Value(doc.code)},
             {"VERSAO", db::Value(doc.version)},
             {"PARCELA", db::Value(i)},
             {"VENCIMENTO", db::Value(due)},
             {"VALOR", db::Value(value)},
             {"FORMA", db::Value(*forma)},
             {"TIPO_PAGTO", integer_or_null(v[1])},
             {"TRANSPORTADORA", integer_or_null(v[3])},
             {"FRETE", db::Value(number_of(v[4]).value_or(0))}});
    }
}

// --- closing and cancelling ---------------------------------------------------

void encerra_pedido(db::Session& session, Values& v) {
    // Marks the header as closed with the current date. It does not check whether the document is
    // already closed or cancelled.
    const Document doc = required_document(session, v[0], v[1], v[2]);
    session.execute("UPDATE " + std::string(doc.kind.header) +
                        " SET AOENCERRAMENTO = 'S', DT_ENCERRAMENTO = SYSDATE WHERE " +
                        header_condition(doc.kind),
                    document_binds(doc.kind, doc.code, doc.version));
}

void cancela_pedido(db::Session& session, Values& v) {
    // Business errors go to V_ERRO at position 6, and the procedure returns without raising.
    auto fail = [&](const std::string& message) { v[6] = db::Value(message); };
    // A NULL version is passed, so only a budget's latest version can be cancelled this way.
    auto found = find_document(session, v[0], v[1], db::Value());
    if (auto* error = std::get_if<std::string>(&found))
        return fail(*error);
    const auto& doc = std::get<Document>(found);
    const db::Binds binds = document_binds(doc.kind, doc.code, doc.version);
    auto header =
        session.query("SELECT NVL(AOENCERRAMENTO, 'N'), NVL(AO_CANCELADO, 'N') FROM " +
                          std::string(doc.kind.header) + " WHERE " + header_condition(doc.kind),
                      binds);
    // rows[0] exists because find_document just confirmed the header. An earlier cancellation is
    // reported before the closed state is checked.
    if (text_of(header.rows[0][1]) == "S")
        return fail("Documento já cancelado");
    if (text_of(header.rows[0][0]) == "S")
        return fail("Documento encerrado não pode ser cancelado");
    const auto motivo = integer_of(v[3]);
    // A blank reason and an unknown or non-integer reason give different messages.
    if (is_blank(v[3]))
        return fail("Motivo de cancelamento não informado");
    if (!motivo ||
        !exists(session, "SELECT 1 FROM MOTIVO_CANCELAMENTO_VENDA WHERE CD_MOTIVO = :MOTIVO",
                {{"MOTIVO", db::Value(*motivo)}})) {
        return fail("Motivo de cancelamento " + text_of(v[3]) + " não encontrado");
    }
    // When a line number is given, only that product line is marked rejected. The header is
    // untouched, and service lines are never touched here.
    if (!is_blank(v[2])) {
        // One line: rejected, so it leaves the totals.
        const auto sequencia = integer_of(v[2]);
        db::Binds line = binds;
        // A line number that is not an integer binds NULL, which matches no line and so gives the
        // "not found" message.
        line.push_back({"SEQUENCIA", sequencia ? db::Value(*sequencia) : db::Value()});
        const auto changed =
            session.execute("UPDATE " + std::string(doc.kind.products) +
                                " SET ITEM_REJEITADO = 'S' WHERE CD_SEQUENCIA = :SEQUENCIA AND " +
                                line_condition(doc.kind),
                            line);
        if (changed == 0)
            return fail("Item " + text_of(v[2]) + " não encontrado no documento");
    } else {
        // Without a line number the whole header is cancelled, recording the reason, note and
        // operator. Non-integer operators are stored as NULL.
        db::Binds all = binds;
        all.insert(all.end(), {{"MOTIVO", db::Value(*motivo)},
                               {"OBSERVACAO", text_or_null(v[4])},
                               {"OPERADOR", integer_or_null(v[5])}});
        session.execute(
            "UPDATE " + std::string(doc.kind.header) +
                " SET AO_CANCELADO = 'S', DT_CANCELAMENTO = SYSDATE, CD_MOTIVO_CANCELAMENTO = "
                ":MOTIVO, "
                "OBS_CANCELAMENTO = :OBSERVACAO, CD_OPERADOR_CANCELAMENTO = :OPERADOR WHERE " +
                header_condition(doc.kind),
            all);
    }
    // Reached only on success: V_ERRO is cleared.
    v[6] = db::Value();
}

}  // namespace

// In each list, the order of the parameters fixes the v[n] positions the matching body reads.
// Inserting or moving an entry shifts every later index.
void register_order_procedures(db::sqlite::Routines& routines) {
    routines.add_procedure(procedure("PCK_GESTAO_WEB.P_GERA_PEDIDO",
                                     {{"V_TIPO_PEDIDO", "VARCHAR2"},
                                      {"V_CD_CLIENTE", "NUMBER"},
                                      {"V_OBSERVACAO", "VARCHAR2"},
                                      {"V_ID", "NUMBER"},
                                      {"V_VL_TOTAL", "NUMBER"},
                                      {"V_VL_DESCONTO", "NUMBER"},
                                      {"V_VL_FRETE", "NUMBER"},
                                      {"V_VL_ACRESCIMO", "NUMBER"},
                                      {"V_PLACA", "VARCHAR2"},
                                      {"V_CD_TRANSPORTADORA", "NUMBER"},
                                      {"V_TIPO_COLETA_REC", "VARCHAR2"},
                                      {"V_CD_FORMA_PAGTO", "NUMBER"},
                                      {"V_NR_PEDIDO_CLIENTE", "VARCHAR2"},
                                      {"V_CODIGO", "NUMBER", Out},
                                      {"V_ERRO", "VARCHAR2", Out},
                                      {"V_AO_ENCERRAR", "VARCHAR2"},
                                      {"V_ORIGEM", "VARCHAR2"},
                                      {"V_CD_OPERADOR", "NUMBER"},
                                      {"V_CD_CONTATO", "NUMBER"},
                                      {"V_DINAMICO_CLIENTE", "VARCHAR2"},
                                      {"V_DINAMICO1", "VARCHAR2"},
                                      {"V_DINAMICO2", "VARCHAR2"},
                                      {"V_CD_TIPO_PAGTO", "NUMBER"},
                                      {"V_CD_CATEGORIA", "NUMBER"},
                                      {"V_CD_ESTOQUE", "NUMBER"},
                                      {"V_DT_PREVISAO", "DATE"},
                                      {"V_NREG_ENDERECO_ENTREGA", "NUMBER"},
                                      {"V_CD_SEQUENCIA", "NUMBER"},
                                      {"V_NR_DOCUMENTO_FINANCEIRO", "VARCHAR2"}},
                                     gera_pedido));
    routines.add_procedure(procedure("PCK_GESTAO_WEB.P_GERA_ITENS_PEDIDO",
                                     {{"V_TIPO_PEDIDO", "VARCHAR2"},
                                      {"V_CODIGO", "NUMBER"},
                                      {"V_CD_PRODUTO", "VARCHAR2"},
                                      {"V_QUANTIDADE", "NUMBER"},
                                      {"V_VL_UNITARIO", "NUMBER"},
                                      {"V_VL_DESCONTO", "NUMBER"},
                                      {"V_VL_ACRESCIMO", "NUMBER"},
                                      {"V_PC_DESCONTO", "NUMBER"},
                                      {"V_VL_AGENCIAMENTO", "NUMBER"},
                                      {"V_ERRO", "VARCHAR2", Out},
                                      {"V_ORIGEM", "VARCHAR2"},
                                      {"V_CD_CONTRATO", "NUMBER"},
                                      {"V_NREG_ESCALONADO", "NUMBER"},
                                      {"V_VL_UNITARIO_ESCALONADO", "NUMBER"},
                                      {"V_OBSERVACAO", "VARCHAR2"},
                                      {"V_TP_CONTRATO", "VARCHAR2"}},
                                     gera_itens_pedido));
    routines.add_procedure(procedure("PCK_GESTAO_WEB.P_GERA_ITENS_SERVICO",
                                     {{"V_TIPO_PEDIDO", "VARCHAR2"},
                                      {"V_CODIGO", "NUMBER"},
                                      {"V_CD_SERVICO", "NUMBER"},
                                      {"V_QUANTIDADE", "NUMBER"},
                                      {"V_VL_UNITARIO", "NUMBER"},
                                      {"V_CD_CONTRATO", "NUMBER"},
                                      {"V_OBSERVACAO", "VARCHAR2"},
                                      {"V_TP_CONTRATO_ERRO", "VARCHAR2", InOut}},
                                     gera_itens_servico));
    // Here V_CD_SEQUENCIA is the document version, and every line of that version is removed.
    routines.add_procedure(procedure(
        "PCK_GESTAO_WEB.P_EXCLUI_ITENS_PEDIDO",
        {{"V_TIPO_PEDIDO", "VARCHAR2"}, {"V_CODIGO", "NUMBER"}, {"V_CD_SEQUENCIA", "NUMBER"}},
        exclui_itens_pedido));
    routines.add_procedure(procedure(
        "PCK_GESTAO_WEB.P_ENCERRA_PEDIDO",
        {{"V_TIPO_PEDIDO", "VARCHAR2"}, {"V_CODIGO", "NUMBER"}, {"V_CD_SEQUENCIA", "NUMBER"}},
        encerra_pedido));
    // Here V_CD_SEQUENCIA is a line number (text) and the reason is text, both converted inside
    // cancela_pedido.
    routines.add_procedure(procedure("PCK_GESTAO_WEB.P_CANCELA_PEDIDO",
                                     {{"V_TIPO_PEDIDO", "VARCHAR2"},
                                      {"V_CODIGO", "NUMBER"},
                                      {"V_CD_SEQUENCIA", "VARCHAR2"},
                                      {"V_CD_MOTIVO", "VARCHAR2"},
                                      {"V_OBSERVACAO", "VARCHAR2"},
                                      {"V_CD_OPERADOR", "VARCHAR2"},
                                      {"V_ERRO", "VARCHAR2", Out}},
                                     cancela_pedido));
    routines.add_procedure(procedure("PCK_FISCAL.P_CALCULA_IMPOSTO",
                                     {{"V_TIPO", "VARCHAR2"},
                                      {"V_CODIGO", "NUMBER"},
                                      {"V_CD_SEQUENCIA", "NUMBER"},
                                      {"V_ID", "NUMBER"}},
                                     calcula_imposto));
    // V_DT_ENTRADA is text in day/month/year form, and the document kind comes last.
    routines.add_procedure(procedure("PCK_FINANCEIRO.P_GERA_VENCIMENTO",
                                     {{"V_CD_FORMA_PAGTO", "NUMBER"},
                                      {"V_CD_TIPO_PAGTO", "NUMBER"},
                                      {"V_DT_ENTRADA", "VARCHAR2"},
                                      {"V_CD_TRANSPORTADORA", "VARCHAR2"},
                                      {"V_VL_FRETE", "NUMBER"},
                                      {"V_CODIGO", "NUMBER"},
                                      {"V_CD_SEQUENCIA", "NUMBER"},
                                      {"V_TIPO_PEDIDO", "VARCHAR2"}},
                                     gera_vencimento));
    // The table name in V_TABELA selects the kind; the code and version come first.
    routines.add_procedure(procedure("P_ATUALIZA_GRADE_ACRESCIMO",
                                     {{"V_CODIGO", "NUMBER"},
                                      {"V_CD_SEQUENCIA", "NUMBER"},
                                      {"V_TABELA", "VARCHAR2"},
                                      {"V_ID", "NUMBER"}},
                                     atualiza_grade_acrescimo));
}

}  // namespace dero::demo
