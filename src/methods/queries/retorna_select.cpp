/*
 * Serves RetornaSelect: builds the named entry's statement, appends the client's SQL, runs it
 * read-only under the limits in force and returns the rows as a QSQL container. It also holds
 * those limits.
 */
#include "methods/queries/retorna_select.hpp"

#include "log/client_text.hpp"

#include "methods/queries/dataset_container.hpp"
#include "methods/queries/named_query.hpp"
#include "methods/queries/query_limits.hpp"

namespace dero::methods::queries {

namespace {

// A client sends the text NULL for an absent argument; it becomes empty, which client_sql treats
// as nothing to add.
std::string given(std::string_view value) {
    return value == "NULL" ? std::string() : std::string(value);
}

const Entry* find_entry(std::string_view name) {
    // Searches each group in turn and returns the first entry with the name. An unknown name gives
    // null, so only the client SQL runs.
    for (auto group : {short_entries()})
        for (const auto& entry : group)
            if (entry.name == name)
                return &entry;
    return nullptr;
}

// A function-local static created on first use; it keeps the defaults until set_query_limits
// copies over it.
QueryLimits& limits_in_force() {
    static QueryLimits limits;
    return limits;
}

}  // namespace

const QueryLimits& query_limits() {
    return limits_in_force();
}

void set_query_limits(const QueryLimits& limits) {
    limits_in_force() = limits;
}

server::rpc::JsonText RetornaSelect(server::session::ServerModule& module, std::string_view vTipo,
                                    std::string_view vWhere, std::string_view vOperador,
                                    std::string_view vOutrasInformacoes,
                                    std::string_view vOutrasInformacoes2,
                                    std::string_view vOutrasInformacoes3) {
    const auto where = given(vWhere);
    const QueryArguments arguments{given(vOperador), given(vOutrasInformacoes),
                                   given(vOutrasInformacoes2), given(vOutrasInformacoes3)};
    const auto& limits = query_limits();
    Statement statement(limits.client_sql);
    if (const auto* entry = find_entry(vTipo))
        entry->build(module, arguments, statement);
    // Runs after the entry, so client SQL is always appended to the end of the entry's text.
    statement.client_sql(where);
    module.log("RetornaSelect - " + log::client_text(vTipo));
    const auto rows =
        module.connection().query_read_only(statement.sql(), statement.binds(), {limits.time, 0});
    return {encode_container(rows, "QSQL", limits.reply_bytes)};
}

}  // namespace dero::methods::queries
