/*
 * Turns a parsed statement into a Translation. print_statement builds an Emitter over the source
 * text and catalog, and statement picks the writer for the statement's type, which appends SQLite
 * text. Bind names met while writing are gathered in placeholders_ and moved into the result at
 * the end, so each Emitter serves one statement.
 */
#include "db/sqlite/printer.hpp"

#include <algorithm>

#include "db/sqlite/emitter.hpp"
#include "db/sqlite/rewrite.hpp"

namespace dero::db::sqlite {

using namespace ast;

namespace {

constexpr int kMaxDepth = 400;

}  // namespace

// Each guard raises depth_; a depth past kMaxDepth refuses the statement at position at.
Emitter::DepthGuard::DepthGuard(Emitter& emitter, std::size_t at) : e(emitter) {
    if (++e.depth_ > kMaxDepth)
        e.fail(at, "statement nested too deeply");
}

void Emitter::fail(std::size_t at, const std::string& what) const {
    fail_at(sql_, at, what);
}

Translation Emitter::statement(Statement& st) {
    Translation t;
    switch (st.type) {
        case StatementType::Select: {
            t.kind = StatementKind::Select;
            // When the select's shape is unknown, the column names and types stay empty.
            Shape shape = select(*st.query, nullptr, t.sql);
            if (shape.known) {
                t.column_names = std::move(shape.names);
                t.column_types = std::move(shape.types);
            }
            break;
        }
        case StatementType::Insert:
            t.kind = StatementKind::Insert;
            insert(st, t.sql);
            break;
        case StatementType::Update:
            t.kind = StatementKind::Update;
            update(st, t.sql);
            break;
        case StatementType::Delete:
            t.kind = StatementKind::Delete;
            remove(st, t.sql);
            break;
        case StatementType::CreateTable:
            t.kind = StatementKind::CreateTable;
            create_table(st, t);
            break;
        case StatementType::CreateView:
            t.kind = StatementKind::CreateView;
            create_view(st, t);
            break;
        // A sequence yields no SQL text, only the last part of its qualified name and its start
        // and increment.
        case StatementType::CreateSequence:
            t.kind = StatementKind::CreateSequence;
            t.object_name = st.target.back();
            t.sequence_start = st.start_with;
            t.sequence_increment = st.increment_by;
            break;
        case StatementType::CreateIndex:
            t.kind = StatementKind::CreateIndex;
            create_index(st, t);
            break;
    }
    // Moving out leaves placeholders_ spent, another reason an Emitter is single-use.
    t.placeholders = std::move(placeholders_);
    return t;
}

std::string Emitter::placeholder(const std::string& bind) {
    auto it = std::find(placeholders_.begin(), placeholders_.end(), bind);
    // For a new name the index equals the list's size, which becomes its slot after push_back;
    // binds a, b, a give ?1, ?2, ?1.
    std::size_t index = static_cast<std::size_t>(it - placeholders_.begin());
    if (it == placeholders_.end())
        placeholders_.push_back(bind);
    return "?" + std::to_string(index + 1);
}

Translation print_statement(ast::Statement& statement, std::string_view sql,
                            const Catalog& catalog) {
    return Emitter(sql, catalog).statement(statement);
}

}  // namespace dero::db::sqlite
