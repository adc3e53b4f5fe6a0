#pragma once

// The list engine: every GetListaXxx is a declaration run by list_rows().
//
// A paged list numbers the rows of one ordered statement and cuts a window
// out of them. The client asks first for the count (vTipo "T"), then for
// windows by position (vTipo "I", vInicio to vFim, both inclusive, from 1);
// any other vTipo returns every row. The statement is
//
//   SELECT COUNT(*) QTD | SELECT *
//     FROM (SELECT ROWNUM LINHA, X.* FROM (<inner>) X<filter>) Z
//   [WHERE LINHA BETWEEN :LINHA_INICIO AND :LINHA_FIM]      (window only)
//
// where <inner> is the method's ordered query with named binds. No row gives
// no list (JSON null). The count gives one object whose count field holds the
// total; otherwise every row becomes one object through the column-to-field
// mapping. The log lines are the method's own: an optional line once the
// statement is open, the total line in count mode, one line per row,
// then the closing line and the dash line.
//
// A declaration for a list of TCliente reads:
//
//   const ListDeclaration<TCliente> kClientes{
//       .inner = "SELECT ... ORDER BY 4",
//       .filter = " WHERE X.CD_CLIENTE IS NOT NULL",
//       .fields = {{"CD_CLIENTE", &TCliente::FCd_Cliente}, ...},
//       .count_field = &TCliente::FQtd_Registro,
//       .total_line = "Preparando para receber clientes. Total: ",
//       .row_line = row_line("Obtendo Cliente: ", "NOME_CLIENTE"),
//       .closing_line = "Cliente - Processo Finalizado.",
//       .children = attach_addresses_and_contacts,   // optional
//   };
//   auto rows = list_rows(module, kClientes, {{"CD_OPERADOR", vCd_Operador}},
//                         Page::of(vTipo, vInicio, vFim));
//
// A list that is not paged (Paging::None) runs <inner> as it stands and maps
// every row. Nested arrays come from `children`, called once per window with
// the window's rows and objects, so that a window's children take one
// statement per kind instead of one per row.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/binds.hpp"
#include "db/result_set.hpp"
#include "server/session/server_module.hpp"

namespace dero::methods::shared {

using server::session::ServerModule;

// The dash lines that close a list.
inline constexpr std::string_view kDashes = "----------------------------";        // 28
inline constexpr std::string_view kLongDashes = "------------------------------";  // 30

// What a call asks for.
struct Page {
    enum class Mode { Count, Window, All };
    Mode mode = Mode::All;
    std::int64_t first = 0;  // window only, inclusive, from 1
    std::int64_t last = 0;   // window only, inclusive

    // "T" counts, "I" is a window, anything else all rows; compared exactly.
    static Page of(std::string_view vTipo, std::int64_t vInicio, std::int64_t vFim);
    static Page all() { return {}; }
};

// How the rows are numbered: LINHA, or LINHA_SYNC when the inner query
// already has a column LINHA; None runs the inner statement unwrapped.
enum class Paging { Linha, LinhaSync, None };

// One row of a list statement, for log lines and hooks.
class Row {
  public:
    Row(const db::ResultSet& rows, std::size_t index) : rows_(&rows), index_(index) {}
    // The column's value as text (NULL is ""); throws DatabaseError for a
    // column the statement does not have.
    std::string text(std::string_view column) const { return rows_->text(index_, column); }
    const db::Value& value(std::string_view column) const { return rows_->at(index_, column); }
    std::size_t index() const { return index_; }

  private:
    const db::ResultSet* rows_;
    std::size_t index_;
};

using RowLine = std::function<std::string(const Row&)>;

// The row line "<prefix><column's text>".
RowLine row_line(std::string prefix, std::string column);
// A row line that does not depend on the row.
RowLine fixed_line(std::string text);

template <class Item>
struct ColumnField {
    std::string_view column;
    std::string Item::*field;
};

template <class Item>
struct ListDeclaration {
    // The statement.
    std::string inner{};   // the ordered query, with named binds
    std::string filter{};  // condition on X after numbering, e.g. " WHERE X.CD_CLIENTE IS NOT NULL"
    Paging paging = Paging::Linha;

    // The rows.
    std::vector<ColumnField<Item>> fields{};
    std::string Item::*count_field = nullptr;  // set in count mode

    // The log.
    std::string opened_line{};  // written once the statement is open, when not empty
    std::string total_line{};   // count mode: this text + the total
    RowLine row_line{};         // per row, when set
    std::string closing_line{};
    std::string_view dashes = kDashes;

    // Fills the nested arrays of a window's objects (same order as the rows).
    std::function<void(ServerModule&, const db::ResultSet&, std::vector<Item>&)> children{};
};

namespace detail {

struct StatementPlan {
    std::string sql;
    db::Binds binds;
};

// The statement of a call and its binds (the method's, then the window's).
StatementPlan plan_statement(std::string_view inner, std::string_view filter, Paging paging,
                             const Page& page, db::Binds binds);

// Runs the statement and writes the lines that come before the rows.
db::ResultSet open_list(ServerModule& module, const StatementPlan& plan,
                        std::string_view opened_line);

// The total of a count statement, as text, and its log line.
std::string count_of(ServerModule& module, const db::ResultSet& rows, std::string_view total_line);

void close_list(ServerModule& module, std::string_view closing_line, std::string_view dashes);

// Positions of the declared columns in the result; throws DatabaseError
// naming a column the statement does not have.
std::vector<std::size_t> column_positions(const db::ResultSet& rows,
                                          const std::vector<std::string_view>& columns);

}  // namespace detail

// Runs a list: the objects of the rows, or nullopt when there is no row.
template <class Item>
std::optional<std::vector<Item>> list_rows(ServerModule& module, const ListDeclaration<Item>& list,
                                           db::Binds binds, const Page& page) {
    const Page effective = list.paging == Paging::None ? Page::all() : page;
    const auto plan =
        detail::plan_statement(list.inner, list.filter, list.paging, effective, std::move(binds));
    const db::ResultSet rows = detail::open_list(module, plan, list.opened_line);

    std::optional<std::vector<Item>> items;
    if (!rows.empty()) {
        items.emplace();
        if (effective.mode == Page::Mode::Count) {
            Item& total = items->emplace_back();
            std::string count = detail::count_of(module, rows, list.total_line);
            if (list.count_field)
                total.*(list.count_field) = std::move(count);
        } else {
            std::vector<std::string_view> columns;
            columns.reserve(list.fields.size());
            for (const auto& f : list.fields)
                columns.push_back(f.column);
            const auto positions = detail::column_positions(rows, columns);
            items->resize(rows.size());
            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (list.row_line)
                    module.log(list.row_line(Row(rows, r)));
                Item& item = (*items)[r];
                const auto& values = rows.rows[r];
                for (std::size_t f = 0; f < list.fields.size(); ++f)
                    item.*(list.fields[f].field) = values[positions[f]].to_text();
            }
            if (list.children)
                list.children(module, rows, *items);
        }
    }
    detail::close_list(module, list.closing_line, list.dashes);
    return items;
}

// The same, wrapped in the list class whose only member is `array`.
template <class List, class Item>
std::optional<List> list_of(std::vector<Item> List::*array, ServerModule& module,
                            const ListDeclaration<Item>& list, db::Binds binds, const Page& page) {
    auto items = list_rows(module, list, std::move(binds), page);
    if (!items)
        return std::nullopt;
    List result;
    result.*array = std::move(*items);
    return result;
}

}  // namespace dero::methods::shared
