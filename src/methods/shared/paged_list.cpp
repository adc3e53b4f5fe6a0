#include "methods/shared/paged_list.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "db/error.hpp"
#include "regional/regional.hpp"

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

std::string money_text(const db::Value& value) {
    return regional::format_money(value.is_null() ? 0.0 : value.as_number());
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

WindowKeys window_keys(const db::ResultSet& rows, std::string_view key, const RowFilter& selected) {
    WindowKeys keys;
    const std::size_t column = rows.column(key);
    keys.index.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (selected && !selected(Row(rows, r)))
            continue;
        const db::Value& value = rows.rows[r][column];
        if (value.is_null())
            continue;
        auto [it, added] = keys.index.try_emplace(value.to_text(), keys.keys.size());
        if (added) {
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

std::vector<KeySlice> key_slices(const WindowKeys& keys) {
    std::vector<KeySlice> slices;
    for (std::size_t from = 0; from < keys.keys.size(); from += kKeysPerStatement) {
        const std::size_t to = std::min(keys.keys.size(), from + kKeysPerStatement);
        KeySlice& slice = slices.emplace_back();
        slice.in_list.reserve(8 * (to - from) + 8);
        slice.in_list += " IN (";
        slice.binds.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            std::string name = "C" + std::to_string(i - from);
            slice.in_list += i == from ? ":" : ", :";
            slice.in_list += name;
            slice.binds.push_back({std::move(name), *keys.keys[i]});
        }
        slice.in_list += ")";
    }
    return slices;
}

std::vector<db::ResultSet> children_of_window(ServerModule& module, std::string_view statement,
                                              const WindowKeys& keys, std::string_view order_by,
                                              const db::Binds& extra) {
    std::vector<db::ResultSet> results;
    for (KeySlice& slice : key_slices(keys)) {
        std::string sql(statement);
        sql += slice.in_list;
        sql += order_by;
        db::Binds binds = extra;
        binds.insert(binds.end(), std::make_move_iterator(slice.binds.begin()),
                     std::make_move_iterator(slice.binds.end()));
        results.push_back(module.connection().query(sql, binds));
    }
    return results;
}

db::ResultSet children_of_row(ServerModule& module, std::string_view statement,
                              std::string_view key, std::string key_text, std::string_view order_by,
                              const db::Binds& extra) {
    std::string sql(statement);
    sql += " = :";
    sql += key;
    sql += order_by;
    db::Binds binds = extra;
    binds.push_back({std::string(key), std::move(key_text)});
    return module.connection().query(sql, binds);
}

db::Binds binds_named(const db::Binds& binds, const std::vector<std::string>& names) {
    db::Binds named;
    named.reserve(names.size());
    for (const auto& name : names) {
        auto it = std::find_if(binds.begin(), binds.end(),
                               [&](const auto& bind) { return bind.name == name; });
        if (it == binds.end())
            throw std::logic_error("children statement bind :" + name + " is not the list's");
        named.push_back(*it);
    }
    return named;
}

}  // namespace detail
}  // namespace dero::methods::shared
