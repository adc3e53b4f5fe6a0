/*
 * Builds and runs the statements of the list engine declared in the header. plan_statement wraps a
 * method's ordered query for a count or a window and appends the window binds, and open_list runs
 * it and logs. count_of and close_list write the remaining log lines. The window helpers group a
 * window's rows by owner key and fetch their children in batched IN statements or one row at a
 * time. Every statement goes through the module's connection, and nothing here keeps state between
 * calls.
 */
#include "methods/shared/paged_list.hpp"

#include <algorithm>

#include "db/error.hpp"

namespace dero::methods::shared {

// Only the exact texts "T" and "I" choose a mode; any other text, "t" or "" included, falls to the
// default Page, mode All with both bounds 0, so the wrapped statement gets no row-number
// condition.
Page Page::of(std::string_view vTipo, std::int64_t vInicio, std::int64_t vFim) {
    if (vTipo == "T")
        return {Mode::Count, 0, 0};
    if (vTipo == "I")
        return {Mode::Window, vInicio, vFim};
    return {};
}

RowLine row_line(std::string prefix, std::string column) {
    // The prefix and column are moved into the closure, so the returned line owns its texts; the
    // column is looked up again on each call.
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
    // Unpaged lists run the inner statement as given: the filter and the page are ignored and the
    // binds pass through untouched.
    if (paging == Paging::None) {
        plan.sql = inner;
        plan.binds = std::move(binds);
        return plan;
    }
    // LinhaSync names the number column LINHA_SYNC so it cannot clash with a LINHA column of the
    // inner query; the same name is reused in the window condition.
    const std::string_view number = paging == Paging::LinhaSync ? "LINHA_SYNC" : "LINHA";
    std::string& sql = plan.sql;
    sql.reserve(inner.size() + filter.size() + 160);
    // Example: a window 11 to 20 over inner Q gives " SELECT *  FROM (SELECT ROWNUM LINHA, X.*
    // FROM (Q) X<filter>) Z WHERE LINHA BETWEEN :LINHA_INICIO AND :LINHA_FIM", with 11 and 20
    // bound after the method's binds.
    sql += page.mode == Page::Mode::Count ? " SELECT COUNT(*) QTD " : " SELECT * ";
    sql += " FROM (SELECT ROWNUM ";
    sql += number;
    sql += ", X.* FROM (";
    sql += inner;
    sql += ") X";
    sql += filter;
    sql += ") Z";
    plan.binds = std::move(binds);
    // Count and All modes add no condition on the number, so COUNT(*) counts, and SELECT *
    // returns, every row of Z.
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
    // The opened line is logged only after the query returns, so a statement that throws leaves it
    // unwritten.
    db::ResultSet rows = module.connection().query(plan.sql, plan.binds);
    if (!opened_line.empty())
        module.log(opened_line);
    return rows;
}

std::string count_of(ServerModule& module, const db::ResultSet& rows, std::string_view total_line) {
    // The count statement yields one row with column QTD; its text is both logged after total_line
    // and returned for the count field.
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
    // Positions follow the order of `columns`, so position f belongs to field f in map_row.
    for (auto column : columns)
        positions.push_back(rows.column(column));
    return positions;
}

WindowKeys window_keys(const db::ResultSet& rows, std::string_view key, const RowFilter& selected) {
    WindowKeys keys;
    const std::size_t column = rows.column(key);
    keys.index.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Rows the filter rejects get no key entry and so receive no children of this kind.
        if (selected && !selected(Row(rows, r)))
            continue;
        const db::Value& value = rows.rows[r][column];
        // Keys are compared as text. Example: key values 7, 9, 7 in rows 0 to 2 give keys [7, 9]
        // and rows [[0, 2], [1]].
        auto [it, added] = keys.index.try_emplace(value.to_text(), keys.keys.size());
        if (added) {
            // The pointer refers into `rows`, which must outlive the returned WindowKeys because
            // children_of_window binds through it.
            keys.keys.push_back(&value);
            keys.rows.emplace_back();
        }
        keys.rows[it->second].push_back(r);
    }
    return keys;
}

namespace {

// Keys per children statement (Oracle takes at most 1000 values in an IN list).
constexpr std::size_t kKeysPerStatement = 500;

}  // namespace

std::vector<db::ResultSet> children_of_window(ServerModule& module, std::string_view statement,
                                              const WindowKeys& keys, std::string_view tail) {
    std::vector<db::ResultSet> results;
    // Example: 1200 distinct keys give three statements of 500, 500 and 200 keys, returned in key
    // order.
    for (std::size_t from = 0; from < keys.keys.size(); from += kKeysPerStatement) {
        const std::size_t to = std::min(keys.keys.size(), from + kKeysPerStatement);
        std::string sql(statement);
        sql.reserve(statement.size() + 8 * (to - from) + 8 + tail.size());
        sql += " IN (";
        db::Binds binds;
        binds.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            // Bind names restart at C0 in each slice, since each slice is its own statement.
            std::string name = "C" + std::to_string(i - from);
            sql += i == from ? ":" : ", :";
            sql += name;
            binds.push_back({std::move(name), *keys.keys[i]});
        }
        sql += ")";
        // The tail follows the IN list, so any ordering it holds applies within each slice's
        // result only.
        sql += tail;
        results.push_back(module.connection().query(sql, binds));
    }
    return results;
}

db::ResultSet children_of_row(ServerModule& module, std::string_view statement,
                              std::string_view key, std::string key_text, std::string_view tail) {
    std::string sql(statement);
    // The key column's name doubles as the bind name, and the value is bound from its text.
    sql += " = :";
    sql += key;
    sql += tail;
    return module.connection().query(sql, {{std::string(key), std::move(key_text)}});
}

}  // namespace detail
}  // namespace dero::methods::shared
