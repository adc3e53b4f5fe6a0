// PCK_UTILITARIOS and the stand-alone utility functions: rounding, hour
// conversions, the password cipher, sales targets, the planned end of an
// appropriation.

#include <cmath>

#include "routines/arithmetic.hpp"
#include "routines/definitions.hpp"
#include "routines/register.hpp"
#include "routines/values.hpp"

namespace dero::demo {
namespace {

using Args = std::vector<db::Value>;

// An index past the end gives a default-constructed db::Value, so a routine called with fewer
// arguments than it declares reads the missing ones as that value instead of indexing out of
// range.
db::Value arg(const Args& args, std::size_t i) {
    return i < args.size() ? args[i] : db::Value();
}

// Sums VL_META over the operator's targets whose competence period contains the date. by_category
// picks either the rows of one category or the rows with no category. The result is NULL when the
// operator is not a whole number or the date is not a DateTime.
db::Value meta(db::Session& session, const Args& args, bool by_category) {
    const auto operador = integer_of(arg(args, 0));
    const db::Value date = arg(args, 1);
    if (!operador || date.type() != db::Type::DateTime)
        return {};
    std::string sql =
        "SELECT SUM(M.VL_META) FROM META_OPERADOR M, PERIODO_COMPETENCIA P "
        " WHERE M.CD_PERIODO_COMPETENCIA = P.CD_PERIODO_COMPETENCIA "
        "   AND :DATA BETWEEN P.DT_INICIAL AND P.DT_FINAL AND M.CD_OPERADOR = :OPERADOR";
    db::Binds binds{{"DATA", date}, {"OPERADOR", db::Value(*operador)}};
    // A missing or fractional category gives NULL; it does not fall back to the targets without a
    // category.
    if (by_category) {
        const auto categoria = integer_of(arg(args, 2));
        if (!categoria)
            return {};
        sql += " AND M.CD_CATEGORIA = :CATEGORIA";
        binds.push_back({"CATEGORIA", db::Value(*categoria)});
    } else {
        sql += " AND M.CD_CATEGORIA IS NULL";
    }
    const db::Value total = scalar(session, sql, binds);
    // SUM over no rows is NULL, so an operator with no targets in the period gets the integer 0
    // rather than NULL.
    return total.is_null() ? db::Value(std::int64_t{0}) : total;
}

}  // namespace

void register_utility_routines(db::sqlite::Routines& routines) {
    routines.add_function(
        function("PCK_UTILITARIOS.F_ROUND_ABNT", {"V_VALOR", "V_CASAS", "V_ABNT"}, db::Type::Number,
                 [](db::Session&, const Args& args) -> db::Value {
                     const auto value = number_of(arg(args, 0));
                     if (!value)
                         return {};
                     // The place count defaults to 2 when it is absent or not whole. ABNT rounding
                     // stays on unless the third argument is exactly "N", so NULL, a missing
                     // argument or "n" keeps it on.
                     const auto places = integer_of(arg(args, 1)).value_or(2);
                     const bool abnt = text_of(arg(args, 2)) != "N";
                     return db::Value(round_abnt(*value, static_cast<int>(places), abnt));
                 }));

    // Builds a routine that shares its body across three registered names. Only
    // F_FULLTIMETOSTR_TRIM is built without seconds.
    auto clock = [](bool with_seconds) {
        return [with_seconds](db::Session&, const Args& args) -> db::Value {
            const auto hours = number_of(arg(args, 0));
            if (!hours)
                return {};
            return db::Value(hours_to_clock(*hours, with_seconds));
        };
    };
    routines.add_function(function("F_FULLTIMETOSTR", {"V_HORAS"}, db::Type::Text, clock(true)));
    routines.add_function(
        function("F_FULLTIMETOSTR_TRIM", {"V_HORAS"}, db::Type::Text, clock(false)));
    routines.add_function(function("PCK_UTILITARIOS.F_TRANSFORMA_NUMBER_HORA", {"V_HORAS"},
                                   db::Type::Text, clock(true)));
    routines.add_function(
        function("PCK_UTILITARIOS.F_TRANSFORMA_HORA_SEGUNDO", {"V_HORA"}, db::Type::Integer,
                 [](db::Session&, const Args& args) -> db::Value {
                     const db::Value value = arg(args, 0);
                     if (is_blank(value))
                         return {};
                     // Text is first read as a clock value. If clock_to_seconds refuses it, the
                     // text still gets a chance as a decimal number of hours, the same reading a
                     // numeric argument gets.
                     if (value.type() == db::Type::Text) {
                         if (auto seconds = clock_to_seconds(value.text_ref()))
                             return *seconds;
                     }
                     if (auto hours = number_of(value))
                         return std::llround(*hours * 3600.0);
                     // raise_application_error is [[noreturn]], so the lambda needs no return
                     // after it.
                     raise_application_error(20001, "Hora inválida: " + text_of(value));
                 }));

    routines.add_function(function("CRIPT", {"V_TEXTO", "V_CHAVE"}, db::Type::Text,
                                   [](db::Session&, const Args& args) -> db::Value {
                                       // Blank text (NULL or only spaces) gives NULL. The key goes
                                       // through text_of, so a NULL key becomes an empty text.
                                       if (is_blank(arg(args, 0)))
                                           return {};
                                       return db::Value(
                                           cript(text_of(arg(args, 0)), text_of(arg(args, 1))));
                                   }));

    routines.add_function(function("F_REMOVE_CARACTERES_ESPECIAIS2", {"V_TEXTO"}, db::Type::Text,
                                   [](db::Session&, const Args& args) -> db::Value {
                                       // As with CRIPT, a blank argument gives NULL before any
                                       // character handling.
                                       if (is_blank(arg(args, 0)))
                                           return {};
                                       return db::Value(
                                           remove_special_characters(text_of(arg(args, 0))));
                                   }));

    routines.add_function(function(
        "PCK_UTILITARIOS.F_META_OPERADOR_TOTAL", {"V_CD_OPERADOR", "V_DATA"}, db::Type::Number,
        [](db::Session& session, const Args& args) { return meta(session, args, false); },
        {db::Type::Integer, db::Type::DateTime}));
    routines.add_function(
        function("PCK_UTILITARIOS.F_META_OPERADOR_CATEGORIA",
                 {"V_CD_OPERADOR", "V_DATA", "V_CD_CATEGORIA"}, db::Type::Number,
                 [](db::Session& session, const Args& args) { return meta(session, args, true); },
                 {db::Type::Integer, db::Type::DateTime, db::Type::Integer}));

    // Planned end of an appropriation: the seconds counted in the technician's
    // working hours (OPERADOR.HORA_INICIO_EXPEDIENTE to HORA_FIM_EXPEDIENTE,
    // Monday to Friday) from the planned start.
    routines.add_procedure(procedure(
        "PCK_UTILITARIOS.P_ENCONTRA_DATA_FIM",
        {{"V_CD_OPERADOR", "NUMBER"},
         {"V_DATA_INI", "DATE"},
         {"V_SEGUNDOS", "NUMBER"},
         {"V_DATA_FIM", "DATE", db::Direction::Out}},
        [](db::Session& session, std::vector<db::Value>& values) {
            // The checks run in order: operator, then start date, then seconds. Each failure is
            // ORA-20001, and zero seconds is accepted.
            const auto operador = integer_of(values[0]);
            if (!operador)
                raise_application_error(20001, "Operador não informado");
            if (values[1].type() != db::Type::DateTime)
                raise_application_error(20001, "Data inicial inválida");
            const auto seconds = integer_of(values[2]);
            if (!seconds || *seconds < 0)
                raise_application_error(20001, "Quantidade de segundos inválida");
            // NVL supplies the 8 and 18 defaults in SQL. The value_or calls below apply the same
            // defaults if a column comes back as something number_of cannot read.
            auto rows = session.query(
                "SELECT NVL(HORA_INICIO_EXPEDIENTE, 8), NVL(HORA_FIM_EXPEDIENTE, 18) FROM OPERADOR "
                "WHERE "
                "CD_OPERADOR = :OPERADOR",
                {{"OPERADOR", db::Value(*operador)}});
            // An operator with no OPERADOR row is an error naming its code, not a NULL end date.
            if (rows.empty())
                raise_application_error(
                    20001, "Operador " + std::to_string(*operador) + " não encontrado");
            const double day_start = number_of(rows.rows[0][0]).value_or(8);
            const double day_end = number_of(rows.rows[0][1]).value_or(18);
            // The result is written into the OUT slot values[3], which the caller reads back as
            // V_DATA_FIM.
            values[3] =
                db::Value(working_time_end(values[1].as_date_time(), *seconds, day_start, day_end));
        }));
}

}  // namespace dero::demo
