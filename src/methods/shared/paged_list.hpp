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
//       .children = {children<TCliente, TEnderecoCliente>({   // optional
//           .statement = "SELECT ... FROM ENDERECO E WHERE E.CD_CLIENTE",
//           .key = "CD_CLIENTE",
//           .fields = {{"NREG", &TEnderecoCliente::FCd_Endereco}, ...},
//           .array = &TCliente::FEnderecoCliente})},
//   };
//   auto rows = list_rows(module, kClientes, {{"CD_OPERADOR", vCd_Operador}},
//                         Page::of(vTipo, vInicio, vFim));
//
// A list that is not paged (Paging::None) runs <inner> as it stands and maps
// every row.
//
// Nested arrays are declared too: per kind of child, a statement that ends
// with the column holding its owner's key. The engine completes it with
// " IN (:C0, :C1, ...)" over the distinct keys of the window (500 keys per
// statement at most, as Oracle takes 1000 values in an IN list), then the
// declared order, and gives every object the children that carry its key,
// in the statement's order:
// one statement per window and kind instead of one per row and kind, with
// the same JSON. ChildFetch::PerRow runs " = :<key>" once per row instead
// (the way the lists were first written; kept to check and measure against).
// A kind may close its statement after the owner condition (`after`, e.g.
// ") X" when the condition is inside a subquery), be read only for the rows a filter accepts
// (`rows`: kinds that fill one array from different views by the row's type), and have nested
// arrays of its own (`children`), read per window of its children.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// How the children of a call's rows are read.
enum class ChildFetch { PerWindow, PerRow };

// The row line "<prefix><column's text>".
RowLine row_line(std::string prefix, std::string column);
// A row line that does not depend on the row.
RowLine fixed_line(std::string text);

template <class Item>
struct ColumnField {
    std::string_view column;
    std::string Item::*field;
};

// A ChildDeclaration of any child class, as the list declaration holds it.
template <class Item>
struct ChildArray {
    std::function<void(ServerModule&, const db::ResultSet&, std::vector<Item>&, ChildFetch)> attach;
};

// Which rows of a list a kind of children belongs to (see ChildDeclaration).
using RowFilter = std::function<bool(const Row&)>;

// One kind of nested array of a list's objects.
template <class Item, class Child>
struct ChildDeclaration {
    // The children's query, ending with the owner column it is selected by,
    // e.g. "SELECT ... FROM CONTATO WHERE CD_CLIENTE".
    std::string statement{};
    // The owner's key: a column of the list's rows and of the children's.
    std::string key{};
    // The children's order, after the owner's condition, e.g.
    // " ORDER BY P.NO_PRODUTO, I.NREG"; empty: the statement's own.
    std::string order_by{};
    std::vector<ColumnField<Child>> fields{};
    std::vector<Child> Item::*array = nullptr;
    // Text closing the statement after the owner condition, before
    // order_by, e.g. ") X" when the condition is inside a subquery (optional).
    std::string after{};
    // The rows this kind is read for, when not every row (optional): kinds
    // that fill the same array from different tables each take their rows.
    RowFilter rows{};
    // The children's own nested arrays, read per window of children as the
    // children are per window of the list (optional).
    std::vector<ChildArray<Child>> children{};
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

    // The nested arrays of every object (see ChildArray).
    std::vector<ChildArray<Item>> children{};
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

// Positions of the columns of `fields` in the result.
template <class Object>
std::vector<std::size_t> field_positions(const db::ResultSet& rows,
                                         const std::vector<ColumnField<Object>>& fields) {
    std::vector<std::string_view> columns;
    columns.reserve(fields.size());
    for (const auto& f : fields)
        columns.push_back(f.column);
    return column_positions(rows, columns);
}

// Fills an object from one row through the column-to-field mapping.
template <class Object>
void map_row(const std::vector<db::Value>& values, const std::vector<ColumnField<Object>>& fields,
             const std::vector<std::size_t>& positions, Object& object) {
    for (std::size_t f = 0; f < fields.size(); ++f)
        object.*(fields[f].field) = values[positions[f]].to_text();
}

// The rows of a window grouped by the owner key: each distinct key once, in
// the order of first appearance, and the rows that carry it.
struct WindowKeys {
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::vector<const db::Value*> keys;
    std::vector<std::vector<std::size_t>> rows;          // per key
    std::unordered_map<std::string, std::size_t> index;  // key as text -> position
    std::size_t index_of(const std::string& key_text) const {
        auto it = index.find(key_text);
        return it == index.end() ? npos : it->second;
    }
};
// With `selected`, only the rows it accepts.
WindowKeys window_keys(const db::ResultSet& rows, std::string_view key,
                       const RowFilter& selected = {});

// The children statements of a window: one per slice of at most 500 keys,
// each ending with `order_by`.
std::vector<db::ResultSet> children_of_window(ServerModule& module, std::string_view statement,
                                              const WindowKeys& keys, std::string_view tail = {});

// The children of one row, selected by its key as text.
db::ResultSet children_of_row(ServerModule& module, std::string_view statement,
                              std::string_view key, std::string key_text,
                              std::string_view tail = {});

// The objects of a children statement's rows, their own children attached.
template <class Child>
std::vector<Child> map_children(ServerModule& module, const db::ResultSet& found,
                                const std::vector<ColumnField<Child>>& fields,
                                const std::vector<ChildArray<Child>>& nested, ChildFetch fetch) {
    std::vector<Child> children(found.size());
    const auto positions = field_positions(found, fields);
    for (std::size_t r = 0; r < found.size(); ++r)
        map_row(found.rows[r], fields, positions, children[r]);
    for (const auto& kind : nested)
        kind.attach(module, found, children, fetch);
    return children;
}

}  // namespace detail

// A declared kind of children, ready for ListDeclaration::children.
template <class Item, class Child>
ChildArray<Item> children(ChildDeclaration<Item, Child> declaration) {
    return {[d = std::move(declaration)](ServerModule& module, const db::ResultSet& rows,
                                         std::vector<Item>& items, ChildFetch fetch) {
        const std::string tail = d.after + d.order_by;
        if (fetch == ChildFetch::PerRow) {
            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (d.rows && !d.rows(Row(rows, r)))
                    continue;
                const db::ResultSet found =
                    detail::children_of_row(module, d.statement, d.key, rows.text(r, d.key), tail);
                if (found.empty())
                    continue;
                auto& array = items[r].*(d.array);
                for (auto& child : detail::map_children(module, found, d.fields, d.children, fetch))
                    array.push_back(std::move(child));
            }
            return;
        }
        const detail::WindowKeys keys = detail::window_keys(rows, d.key, d.rows);
        for (const db::ResultSet& found :
             detail::children_of_window(module, d.statement, keys, tail)) {
            if (found.empty())
                continue;
            std::vector<Child> children =
                detail::map_children(module, found, d.fields, d.children, fetch);
            const std::size_t owner = found.column(d.key);
            for (std::size_t c = 0; c < found.size(); ++c) {
                const std::size_t k = keys.index_of(found.rows[c][owner].to_text());
                if (k == detail::WindowKeys::npos)
                    continue;
                const auto& owners = keys.rows[k];
                for (std::size_t i = 0; i + 1 < owners.size(); ++i)
                    (items[owners[i]].*(d.array)).push_back(children[c]);
                (items[owners.back()].*(d.array)).push_back(std::move(children[c]));
            }
        }
    }};
}

// What one call does besides the declaration, for lists that work on files
// as well as rows (the picture lists): `opened` runs once the statement has
// yielded rows, in every mode (the count call too), before any row line;
// `row` runs for each row once its object is mapped, after its row line.
template <class Item>
struct ListHooks {
    std::function<void(const db::ResultSet&)> opened{};
    std::function<void(const Row&, Item&)> row{};
};

// Runs a list: the objects of the rows, or nullopt when there is no row.
template <class Item>
std::optional<std::vector<Item>> list_rows(ServerModule& module, const ListDeclaration<Item>& list,
                                           db::Binds binds, const Page& page,
                                           ChildFetch fetch = ChildFetch::PerWindow,
                                           const ListHooks<Item>& hooks = {}) {
    const Page effective = list.paging == Paging::None ? Page::all() : page;
    const auto plan =
        detail::plan_statement(list.inner, list.filter, list.paging, effective, std::move(binds));
    const db::ResultSet rows = detail::open_list(module, plan, list.opened_line);

    std::optional<std::vector<Item>> items;
    if (!rows.empty()) {
        if (hooks.opened)
            hooks.opened(rows);
        items.emplace();
        if (effective.mode == Page::Mode::Count) {
            Item& total = items->emplace_back();
            std::string count = detail::count_of(module, rows, list.total_line);
            if (list.count_field)
                total.*(list.count_field) = std::move(count);
        } else {
            const auto positions = detail::field_positions(rows, list.fields);
            items->resize(rows.size());
            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (list.row_line)
                    module.log(list.row_line(Row(rows, r)));
                detail::map_row(rows.rows[r], list.fields, positions, (*items)[r]);
                if (hooks.row)
                    hooks.row(Row(rows, r), (*items)[r]);
            }
            for (const auto& kind : list.children)
                kind.attach(module, rows, *items, fetch);
        }
    }
    detail::close_list(module, list.closing_line, list.dashes);
    return items;
}

// The same, wrapped in the list class whose only member is `array`.
template <class List, class Item>
std::optional<List> list_of(std::vector<Item> List::*array, ServerModule& module,
                            const ListDeclaration<Item>& list, db::Binds binds, const Page& page,
                            ChildFetch fetch = ChildFetch::PerWindow,
                            const ListHooks<Item>& hooks = {}) {
    auto items = list_rows(module, list, std::move(binds), page, fetch, hooks);
    if (!items)
        return std::nullopt;
    List result;
    result.*array = std::move(*items);
    return result;
}

}  // namespace dero::methods::shared
