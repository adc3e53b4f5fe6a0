/*
 * Parses, checks conditions against the original text, then prints SQLite text with the catalogue;
 * a failure at any step propagates.
 */
#include "db/sqlite/translator.hpp"

#include "db/sqlite/conditions.hpp"
#include "db/sqlite/parser.hpp"
#include "db/sqlite/printer.hpp"

namespace dero::db::sqlite {

Translation translate(std::string_view oracle_sql, const Catalog& catalog) {
    ast::Statement statement = parse_statement(oracle_sql);
    check_conditions(statement, oracle_sql);
    return print_statement(statement, oracle_sql, catalog);
}

}  // namespace dero::db::sqlite
