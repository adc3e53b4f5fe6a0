#include "methods/shared/paged_list.hpp"

#include "db/error.hpp"

namespace dero::methods::shared {

Page Page::of(std::string_view vTipo, std::int64_t vInicio, std::int64_t vFim) {
    if (vTipo == "T")
        return {Mode::Count, 0, 0};
    if (vTipo == "I")
        return {Mode::Window, vInicio, vFim};
    return {};
}

RowLine row_line(std::string prefix, std::string column) {
    return [prefix = std::move(prefix), column = std::move(column)](const Row& row) {
        return prefix + row.text(column);
    };
}

RowLine fixed_line(std::string text) {
    return [text = std::move(text)](const Row&) { return text; };
}

namespace detail {

StatementPlan plan_statement(std::string_view inner, std::string_view filter, Paging paging,
                             const Page& page, db::Binds binds) {
    StatementPlan plan;
    if (paging == Paging::None) {
        plan.sql = inner;
        plan.binds = std::move(binds);
        return plan;
    }
    const std::string_view number = paging == Paging::LinhaSync ? "LINHA_SYNC" : "LINHA";
    std::string& sql = plan.sql;
    sql.reserve(inner.size() + filter.size() + 160);
    sql += page.mode == Page::Mode::Count ? " SELECT COUNT(*) QTD " : " SELECT * ";
    sql += " FROM (SELECT ROWNUM ";
    sql += number;
    sql += ", X.* FROM (";
    sql += inner;
    sql += ") X";
    sql += filter;
    sql += ") Z";
    plan.binds = std::move(binds);
    if (page.mode == Page::Mode::Window) {
        sql += " WHERE ";
        sql += number;
        sql += " BETWEEN :LINHA_INICIO AND :LINHA_FIM";
        plan.binds.push_back({"LINHA_INICIO", db::Value(page.first)});
        plan.binds.push_back({"LINHA_FIM", db::Value(page.last)});
    }
    return plan;
}

db::ResultSet open_list(ServerModule& module, const StatementPlan& plan,
                        std::string_view opened_line) {
    db::ResultSet rows = module.connection().query(plan.sql, plan.binds);
    if (!opened_line.empty())
        module.log(opened_line);
    return rows;
}

std::string count_of(ServerModule& module, const db::ResultSet& rows, std::string_view total_line) {
    std::string total = rows.text(0, "QTD");
    std::string line(total_line);
    line += total;
    module.log(line);
    return total;
}

void close_list(ServerModule& module, std::string_view closing_line, std::string_view dashes) {
    module.log(closing_line);
    module.log(dashes);
}

std::vector<std::size_t> column_positions(const db::ResultSet& rows,
                                          const std::vector<std::string_view>& columns) {
    std::vector<std::size_t> positions;
    positions.reserve(columns.size());
    for (auto column : columns)
        positions.push_back(rows.column(column));
    return positions;
}

}  // namespace detail
}  // namespace dero::methods::shared
