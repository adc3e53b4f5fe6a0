/*
 * Turns a procedure name into a catalogue lookup and a call. split_procedure_name checks and
 * upper-cases the name. describe_query and describe_binds search every way the name can resolve in
 * one statement, and argument_row reads each result row. build_description keeps the top-level
 * parameters of the best-ranked unit, and call_block builds the PL/SQL block with positional
 * binds. call_block splits the name again, so only names that pass the check reach the block text.
 */
#include "db/oracle/procedure_call.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <tuple>

#include "db/error.hpp"

namespace dero::db::oracle {

namespace {

// Only ASCII letters may start a part; no locale is consulted.
bool identifier_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool identifier_char(char c) {
    return identifier_start(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
}

// An empty overload counts as 0. Text that from_chars cannot read leaves n at 0 as well. Overloads
// compare as numbers, so "2" sorts before "10".
int overload_number(const std::string& overload) {
    if (overload.empty())
        return 0;
    int n = 0;
    std::from_chars(overload.data(), overload.data() + overload.size(), n);
    return n;
}

// Anything but OUT and the two IN OUT spellings, empty included, is taken as In.
Direction direction_of(const std::string& in_out) {
    if (in_out == "OUT")
        return Direction::Out;
    if (in_out == "IN/OUT" || in_out == "IN OUT")
        return Direction::InOut;
    return Direction::In;
}

// NULL reads as empty text, so a standalone procedure's PACKAGE_NAME becomes "".
std::string text_at(const ResultSet& rows, std::size_t row, std::string_view column) {
    const Value& v = rows.at(row, column);
    return v.is_null() ? std::string() : v.to_text();
}

int integer_at(const ResultSet& rows, std::size_t row, std::string_view column) {
    const Value& v = rows.at(row, column);
    return v.is_null() ? 0 : static_cast<int>(v.as_integer());
}

}  // namespace

std::vector<std::string> split_procedure_name(std::string_view name) {
    std::vector<std::string> parts;
    std::string current;
    auto bad = [&] { return DatabaseError("invalid procedure name: '" + std::string(name) + "'"); };
    for (char c : name) {
        // An empty part, as in ".P" or "A..P", is refused here; a trailing "P." is caught after
        // the loop.
        if (c == '.') {
            if (current.empty())
                throw bad();
            parts.push_back(std::move(current));
            current.clear();
        } else if (current.empty() ? identifier_start(c) : identifier_char(c)) {
            // ASCII lower case is raised, matching the catalogue's upper-case names: "pck.p" gives
            // PCK and P.
            current += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        } else {
            throw bad();
        }
    }
    if (current.empty())
        throw bad();
    parts.push_back(std::move(current));
    // At most three parts, each at most 128 characters.
    if (parts.size() > 3)
        throw bad();
    for (const auto& p : parts)
        if (p.size() > 128)
            throw bad();
    return parts;
}

const std::string& describe_query() {
    // Built once, on the first call; the static's initialisation is thread-safe.
    static const std::string sql = [] {
        const std::string columns =
            "A.OWNER, A.PACKAGE_NAME, A.OBJECT_NAME, A.OVERLOAD, A.POSITION, A.SEQUENCE, "
            "A.DATA_LEVEL, A.ARGUMENT_NAME, A.DATA_TYPE, A.IN_OUT";
        const std::string schema = "SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA')";
        const std::string synonym_rank = "CASE S.OWNER WHEN 'PUBLIC' THEN 3 ELSE 2 END";
        // The NULL tests on :B and :C pick the branches by part count: one part uses the first and
        // third; two parts use the second, fourth and fifth; three parts use the last. Ranks run 1
        // for the current schema, 2 for a private synonym, 3 for a public one, and 4 for an owner.
        // The ORDER BY columns are rank, owner, package, object and sequence.
        return
            // P or PCK.P in the current schema
            "SELECT 1 AS RANK_, " + columns +
            " FROM ALL_ARGUMENTS A WHERE :B IS NULL AND A.OWNER = " + schema +
            " AND A.PACKAGE_NAME IS NULL AND A.OBJECT_NAME = :A"
            " UNION ALL SELECT 1, " +
            columns +
            " FROM ALL_ARGUMENTS A WHERE :C IS NULL AND :B IS "
            "NOT NULL AND A.OWNER = " +
            schema +
            " AND A.PACKAGE_NAME = :A AND A.OBJECT_NAME = :B"
            // through a synonym of the first part: a procedure, or a package
            " UNION ALL SELECT " +
            synonym_rank + ", " + columns +
            " FROM ALL_SYNONYMS S JOIN ALL_ARGUMENTS A ON A.OWNER = S.TABLE_OWNER AND "
            "A.PACKAGE_NAME IS NULL AND A.OBJECT_NAME = S.TABLE_NAME WHERE :B IS NULL AND "
            "S.OWNER IN (" +
            schema +
            ", 'PUBLIC') AND S.SYNONYM_NAME = :A"
            " UNION ALL SELECT " +
            synonym_rank + ", " + columns +
            " FROM ALL_SYNONYMS S JOIN ALL_ARGUMENTS A ON A.OWNER = S.TABLE_OWNER AND "
            "A.PACKAGE_NAME = S.TABLE_NAME AND A.OBJECT_NAME = :B WHERE :C IS NULL AND :B IS NOT "
            "NULL AND S.OWNER IN (" +
            schema +
            ", 'PUBLIC') AND S.SYNONYM_NAME = :A"
            // OWNER.P and OWNER.PCK.P
            " UNION ALL SELECT 4, " +
            columns +
            " FROM ALL_ARGUMENTS A WHERE :C IS NULL AND :B IS "
            "NOT NULL AND A.OWNER = :A AND A.PACKAGE_NAME IS NULL AND A.OBJECT_NAME = :B"
            " UNION ALL SELECT 4, " +
            columns +
            " FROM ALL_ARGUMENTS A WHERE :C IS NOT NULL AND "
            "A.OWNER = :A AND A.PACKAGE_NAME = :B AND A.OBJECT_NAME = :C"
            " ORDER BY 1, 2, 3, 4, 7";
    }();
    return sql;
}

Binds describe_binds(const std::vector<std::string>& parts) {
    Binds binds;
    // Missing parts bind a NULL Value, which the query's IS NULL tests rely on: "PCK.P" gives
    // A=PCK, B=P and C=NULL.
    const char* names[] = {"A", "B", "C"};
    for (std::size_t i = 0; i < 3; ++i)
        binds.push_back(Bind{names[i], i < parts.size() ? Value(parts[i]) : Value()});
    return binds;
}

ArgumentRow argument_row(const ResultSet& rows, std::size_t row) {
    ArgumentRow r;
    r.rank = integer_at(rows, row, "RANK_");
    r.owner = text_at(rows, row, "OWNER");
    r.package = text_at(rows, row, "PACKAGE_NAME");
    r.object = text_at(rows, row, "OBJECT_NAME");
    r.overload = text_at(rows, row, "OVERLOAD");
    r.position = integer_at(rows, row, "POSITION");
    r.sequence = integer_at(rows, row, "SEQUENCE");
    r.data_level = integer_at(rows, row, "DATA_LEVEL");
    r.argument = text_at(rows, row, "ARGUMENT_NAME");
    r.data_type = text_at(rows, row, "DATA_TYPE");
    r.in_out = text_at(rows, row, "IN_OUT");
    return r;
}

ProcedureDescription build_description(std::string_view name,
                                       const std::vector<ArgumentRow>& rows) {
    if (rows.empty())
        throw DatabaseError("procedure not found: " + std::string(name));

    // The chosen unit: best rank, then owner and package in a fixed order,
    // then the lowest overload.
    auto key = [](const ArgumentRow& r) {
        // Rows with an equal key belong to one unit. The object is part of the key because a
        // synonym branch can return other objects.
        return std::make_tuple(r.rank, r.owner, r.package, r.object, overload_number(r.overload));
    };
    // The rows are not empty here, so min_element yields a row.
    const ArgumentRow& best = *std::min_element(
        rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    const auto chosen = key(best);

    std::vector<const ArgumentRow*> arguments;
    for (const auto& r : rows) {
        if (key(r) != chosen)
            continue;
        // Leaves out fields of composite arguments (data_level above 0) and a function's result
        // (position 0).
        if (r.data_level > 0 || r.position <= 0)
            continue;
        // A procedure without parameters is listed with one row naming no argument.
        if (r.argument.empty() && r.data_type.empty())
            continue;
        arguments.push_back(&r);
    }
    // The query's own order does not include position, so the kept rows are sorted here.
    std::sort(arguments.begin(), arguments.end(), [](const auto* a, const auto* b) {
        return std::tie(a->position, a->sequence) < std::tie(b->position, b->sequence);
    });

    ProcedureDescription description;
    description.name = std::string(name);
    // The name is kept whole, not rejoined from its parts: "pck.p" becomes "PCK.P".
    std::transform(description.name.begin(), description.name.end(), description.name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const auto* r : arguments) {
        ProcedureParameter p;
        // Parameters are numbered again from 0 in sorted order, so catalogue positions 1, 2 and 3
        // become 0, 1 and 2.
        p.position = static_cast<int>(description.parameters.size());
        p.name = r->argument;
        p.type = r->data_type;
        p.direction = direction_of(r->in_out);
        description.parameters.push_back(std::move(p));
    }
    return description;
}

std::string call_block(std::string_view name, std::size_t count) {
    std::string qualified;
    // Splitting again means a name that fails the check throws before any SQL exists.
    for (const auto& part : split_procedure_name(name)) {
        if (!qualified.empty())
            qualified += '.';
        qualified += part;
    }
    std::string sql = "BEGIN " + qualified;
    // A count of 0 gives "BEGIN P; END;" with no parentheses; 2 gives "BEGIN PCK.P(:1, :2); END;".
    if (count > 0) {
        sql += '(';
        for (std::size_t i = 1; i <= count; ++i) {
            if (i > 1)
                sql += ", ";
            sql += ':' + std::to_string(i);
        }
        sql += ')';
    }
    sql += "; END;";
    return sql;
}

}  // namespace dero::db::oracle
