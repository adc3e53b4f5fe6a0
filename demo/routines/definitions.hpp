#pragma once

// Small builders for routine definitions.

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "db/sqlite/routines.hpp"

namespace dero::demo {

struct Parameter {
    const char* name;
    const char* type;  // NUMBER, VARCHAR2, DATE
    db::Direction direction = db::Direction::In;
};

inline db::sqlite::FunctionDefinition function(
    std::string name, std::vector<std::string> parameters, db::Type result,
    std::function<db::Value(db::Session&, const std::vector<db::Value>&)> body,
    std::vector<db::Type> parameter_types = {}) {
    // Every function of the suite here reads tables the calling statement
    // does not change, or nothing at all: the same arguments give the same
    // result throughout a statement.
    db::sqlite::FunctionDefinition definition;
    definition.deterministic = true;
    definition.signature.name = std::move(name);
    definition.signature.parameters = std::move(parameters);
    definition.signature.result = result;
    definition.parameter_types = std::move(parameter_types);
    definition.body = std::move(body);
    return definition;
}

inline db::sqlite::ProcedureDefinition procedure(
    std::string name, std::initializer_list<Parameter> parameters,
    std::function<void(db::Session&, std::vector<db::Value>&)> body) {
    db::sqlite::ProcedureDefinition definition;
    definition.description.name = std::move(name);
    int position = 0;
    for (const auto& p : parameters) {
        definition.description.parameters.push_back({position++, p.name, p.type, p.direction});
    }
    definition.body = std::move(body);
    return definition;
}

// The first value of the first row, or NULL when there is no row.
inline db::Value scalar(db::Session& session, std::string_view sql, const db::Binds& binds = {}) {
    auto rows = session.query(sql, binds);
    if (rows.empty() || rows.rows[0].empty())
        return {};
    return rows.rows[0][0];
}

}  // namespace dero::demo
