// Functions over the catalogue and the documents used inside statements:
// PCK_VENDA (prices, costs, storage address), PCK_MOBILE.F_RETORNA_FABRICANTE,
// PCK_ESTOQUE.F_RETORNA_QTD_ULTIMA_COMPRA, PCK_FISCAL.F_RETORNA_DATA_NF and
// F_CONCATENA_PROD_CALC.

#include "routines/arithmetic.hpp"
#include "routines/definitions.hpp"
#include "routines/register.hpp"
#include "routines/values.hpp"

namespace dero::demo {
namespace {

using Args = std::vector<db::Value>;

// Missing trailing arguments read as NULL, so a body never indexes past the arguments it was
// given.
db::Value arg(const Args& args, std::size_t i) {
    return i < args.size() ? args[i] : db::Value();
}

// The product code is bound as text whatever type the argument has.
db::Binds product(const Args& args) {
    return {{"PRODUTO", db::Value(text_of(arg(args, 0)))}};
}

}  // namespace

void register_catalogue_functions(db::sqlite::Routines& routines) {
    // Sale price: cost (V_VL_CUSTO, else the product's) plus the margin
    // (V_PC_MARGEM, else the product's), less V_VL_DESC_SOBRE_VL_VENDA percent,
    // rounded to cents. NULL for an unknown product.
    routines.add_function(function(
        "PCK_VENDA.F_CALCULA_VENDA_PRODUTO",
        {"V_CD_PRODUTO", "V_PC_MARGEM", "V_VL_CUSTO", "V_ID", "V_VL_DESC_SOBRE_VL_VENDA"},
        db::Type::Number, [](db::Session& session, const Args& args) -> db::Value {
            auto rows =
                session.query("SELECT VL_CUSTO, PC_MARGEM FROM PRODUTO WHERE CD_PRODUTO = :PRODUTO",
                              product(args));
            if (rows.empty())
                return {};
            // A non-NULL argument overrides the product's value, even when it is zero. A NULL
            // argument falls back to the product column, and a NULL column counts as 0.
            const double cost =
                number_of(arg(args, 2)).value_or(number_of(rows.rows[0][0]).value_or(0));
            const double margin =
                number_of(arg(args, 1)).value_or(number_of(rows.rows[0][1]).value_or(0));
            // Example: cost 10, margin 50 and discount 10 give 10 * 1.5 = 15, then 15 * 0.9 =
            // 13.5, stored as 13.50.
            double price = cost * (1 + margin / 100.0);
            // The discount is applied only when the fifth argument is a number.
            if (auto discount = number_of(arg(args, 4)))
                price *= 1 - *discount / 100.0;
            // round_abnt rounds half-to-even here because abnt defaults to true.
            return db::Value(round_abnt(price, 2));
        }));

    // Storage address of a product at a stock location.
    routines.add_function(function(
        "PCK_VENDA.F_PRODUTO_ENDERECO_EMPRESA", {"V_CD_PRODUTO", "V_CD_ESTOQUE"}, db::Type::Text,
        [](db::Session& session, const Args& args) -> db::Value {
            // Gives NULL when the product has no row at that stock location. The stock argument is
            // bound exactly as received.
            return scalar(
                session,
                "SELECT ENDERECO FROM PRODUTO_ESTOQUE WHERE CD_PRODUTO = :PRODUTO AND CD_ESTOQUE = "
                ":ESTOQUE",
                {{"PRODUTO", db::Value(text_of(arg(args, 0)))}, {"ESTOQUE", arg(args, 1)}});
        }));

    // Cost of a product (one cost for every company in the demo data).
    routines.add_function(function(
        "PCK_VENDA.F_CALCULA_CUSTO_PRODUTO", {"V_CD_PRODUTO", "V_AO_CUSTO_MEDIO", "V_DATA", "V_ID"},
        db::Type::Number, [](db::Session& session, const Args& args) -> db::Value {
            // NVL turns a NULL cost into 0, but an unknown product still gives NULL because there
            // is no row. The average-cost, date and company arguments are not read.
            const db::Value cost =
                scalar(session, "SELECT NVL(VL_CUSTO, 0) FROM PRODUTO WHERE CD_PRODUTO = :PRODUTO",
                       product(args));
            return cost;
        }));

    // Joins product to manufacturer, so a product with no matching manufacturer gives NULL, the
    // same as an unknown product.
    routines.add_function(function(
        "PCK_MOBILE.F_RETORNA_FABRICANTE", {"V_CD_PRODUTO"}, db::Type::Text,
        [](db::Session& session, const Args& args) -> db::Value {
            return scalar(session,
                          "SELECT F.NOME_FABRICANTE FROM PRODUTO P, FABRICANTE F "
                          " WHERE P.CD_FABRICANTE = F.CD_FABRICANTE AND P.CD_PRODUTO = :PRODUTO",
                          product(args));
        }));

    // Quantity of the product's last receipt (latest entry not cancelled), 0 when none.
    routines.add_function(
        function("PCK_ESTOQUE.F_RETORNA_QTD_ULTIMA_COMPRA", {"V_CD_PRODUTO"}, db::Type::Number,
                 [](db::Session& session, const Args& args) -> db::Value {
                     // Only the first row is used. Ordering by entry number after the date makes
                     // same-day entries pick the highest-numbered one.
                     auto rows = session.query(
                         "SELECT I.QTD_ENTRADA FROM ITENS_ENTRADA_ESTOQUE I, ENTRADA_ESTOQUE E "
                         " WHERE I.NR_ENTRADA = E.NR_ENTRADA AND E.AO_CANCELADO = 'N' AND "
                         "I.CD_PRODUTO = :PRODUTO "
                         " ORDER BY E.DT_ENTRADA DESC, E.NR_ENTRADA DESC",
                         product(args));
                     // No receipt, or a NULL quantity, gives 0 rather than NULL.
                     if (rows.empty() || rows.rows[0][0].is_null())
                         return std::int64_t{0};
                     return rows.rows[0][0];
                 }));

    // Issue date of the invoice of a counter sale ('V', by number), a budget
    // ('O', by number and version) or a delivery ('L', by delivery code).
    routines.add_function(function(
        "PCK_FISCAL.F_RETORNA_DATA_NF", {"V_CHAVE", "V_SEQUENCIA", "V_TIPO"}, db::Type::DateTime,
        [](db::Session& session, const Args& args) -> db::Value {
            // The type is compared exactly and is case-sensitive. Any value other than V, O or L
            // gives NULL.
            const std::string tipo = text_of(arg(args, 2));
            const db::Value chave = arg(args, 0);
            // A blank key gives NULL without running a query.
            if (is_blank(chave))
                return {};
            std::string sql;
            db::Binds binds{{"CHAVE", chave}};
            // Each branch takes MAX over the joined invoices, so a document without an invoice
            // gives one NULL row, which scalar returns as NULL.
            if (tipo == "V") {
                sql =
                    "SELECT MAX(NF.DT_EMISSAO) FROM VENDAS_BALCAO D, NOTA_FISCAL NF "
                    " WHERE NF.NR_DA_NOTA = D.NR_NOTA AND NF.ID = D.ID AND D.NR_VENDA = :CHAVE";
            } else if (tipo == "O") {
                sql =
                    "SELECT MAX(NF.DT_EMISSAO) FROM ORCAMENTO D, NOTA_FISCAL NF "
                    " WHERE NF.NR_DA_NOTA = D.NR_NOTA AND NF.ID = D.ID AND D.CD_ORCAMENTO = :CHAVE "
                    "   AND D.CD_SEQUENCIA = :SEQUENCIA";
                // Only the budget statement uses :SEQUENCIA, so only that branch binds it.
                binds.push_back({"SEQUENCIA", arg(args, 1)});
            } else if (tipo == "L") {
                sql =
                    "SELECT MAX(NF.DT_EMISSAO) FROM LOGISTICA L, NOTA_FISCAL NF "
                    " WHERE NF.NR_DA_NOTA = L.NR_NOTA AND L.CD_LOGISTICA = :CHAVE";
            } else {
                return {};
            }
            return scalar(session, sql, binds);
        }));

    // " - <field>: <result>" for each calculated field of a document line, or NULL.
    routines.add_function(function(
        "F_CONCATENA_PROD_CALC", {"V_CD_PRODUTO", "V_TIPO", "V_CHAVE", "V_NREG"}, db::Type::Text,
        [](db::Session& session, const Args& args) -> db::Value {
            // Ordering by IP.NREG keeps the fields in the order their lines were stored.
            auto rows = session.query(
                "SELECT P.DESCRICAO, IP.RESULTADO FROM ITENS_PRODUTO_CAMPO_CALCULADO IP, "
                "PRODUTO_CAMPO_CALCULADO P "
                " WHERE P.CD_PRODUTO_CAMPO_CALCULADO = IP.CD_PRODUTO_CAMPO_CALCULADO "
                "   AND IP.CD_PRODUTO_PAI = :PRODUTO AND IP.TIPO = :TIPO AND IP.CHAVE = :CHAVE "
                "   AND IP.NREG_CHAVE = :NREG ORDER BY IP.NREG",
                {{"PRODUTO", db::Value(text_of(arg(args, 0)))},
                 {"TIPO", db::Value(text_of(arg(args, 1)))},
                 {"CHAVE", arg(args, 2)},
                 {"NREG", arg(args, 3)}});
            // Example: rows ("Cor","Azul") and ("Tam","M") give " - Cor: Azul - Tam: M", with the
            // leading separator kept.
            std::string text;
            for (const auto& row : rows.rows)
                text += " - " + text_of(row[0]) + ": " + text_of(row[1]);
            // No rows give NULL rather than an empty text.
            if (text.empty())
                return {};
            return db::Value(text);
        }));
}

}  // namespace dero::demo
