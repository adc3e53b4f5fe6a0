/*
 * Rewrites a block whose WHERE holds (+) markers into a left-deep chain of joins. OuterJoins::run
 * moves each FROM item into an Item indexed by its written position, splits WHERE into conjuncts,
 * and sends each marked conjunct to the ON list of the single table it marks, noting the other
 * tables it mentions as that table's dependencies. It then orders the items so each outer-joined
 * table follows its dependencies and rebuilds FROM as one join tree. owner resolves a column to an
 * item by qualifier or, unqualified, by the catalog's column lists.
 */
#include <algorithm>
#include <set>

#include "db/sqlite/rewrite.hpp"

namespace dero::db::sqlite {

namespace {

using ast::Expr;
using ast::ExprKind;
using ast::ExprPtr;
using ast::TableRef;
using ast::TableRefPtr;

// One FROM item while the joins are rebuilt: optional is set once any conjunct marks it, on
// collects those conjuncts, and depends holds the indices of the other items they mention; columns
// is only looked up for base tables.
struct Item {
    std::string name;  // alias, or the table's own name
    TableRefPtr ref;
    std::optional<std::vector<CatalogColumn>> columns;
    bool optional = false;
    std::vector<ExprPtr> on;
    std::set<std::size_t> depends;
};

class OuterJoins {
  public:
    OuterJoins(ast::Core& core, const Catalog& catalog, std::string_view sql)
        : core_(core), catalog_(catalog), sql_(sql) {}

    void run() {
        for (auto& ref : core_.from) {
            // Only comma-separated FROM lists are handled; an ANSI join already in FROM is
            // refused.
            if (ref->kind == TableRef::Kind::Join)
                fail_at(sql_, ref->begin, "unsupported (+) outer join mixed with ANSI JOIN");
            Item item;
            // The alias wins over the table name, and only the last part of a dotted name is kept,
            // so a qualifier is matched against that.
            item.name = !ref->alias.empty() ? ref->alias
                        : ref->name.empty() ? ""
                                            : ref->name.back();
            if (ref->kind == TableRef::Kind::Table)
                item.columns = catalog_.columns(ref->name.back());
            item.ref = std::move(ref);
            items_.push_back(std::move(item));
        }
        // The items now own every table reference; FROM is refilled with the single rebuilt tree
        // at the end.
        core_.from.clear();

        std::vector<ExprPtr> parts;
        // WHERE is non-null here, since rewrite_outer_joins only runs the pass when it holds a
        // marker.
        split_and(std::move(core_.where), parts);
        std::vector<ExprPtr> kept;
        for (auto& p : parts) {
            if (!contains_outer_marker(*p)) {
                kept.push_back(std::move(p));
                continue;
            }
            std::set<std::size_t> marked;
            std::set<std::size_t> plain;
            collect(*p, marked, plain);
            // For a.id = b.id(+) the sets come out marked {b} and plain {a}; marks on two tables,
            // or on none that resolves, are refused.
            if (marked.size() != 1)
                fail_at(sql_, p->begin, "a (+) condition must mark columns of exactly one table");
            const std::size_t target = *marked.begin();
            // A conjunct such as b.x(+) = b.y would otherwise make b depend on itself and never be
            // placed.
            plain.erase(target);
            Item& item = items_[target];
            item.optional = true;
            item.depends.insert(plain.begin(), plain.end());
            // The moved conjunct keeps no marker, so nothing in the rewritten block still reads as
            // a (+) join.
            clear_markers(*p);
            item.on.push_back(std::move(p));
        }
        core_.where = join_and(std::move(kept));

        // Plain items first, in their written order; then each optional item
        // once everything its ON clause refers to is placed.
        std::vector<std::size_t> order;
        // Each pass places every item whose dependencies are already placed, including ones placed
        // earlier in the same pass. For FROM a, b, c with a.id = b.id(+) and b.k = c.k(+), a is
        // plain, b depends on a, and c on b, so one pass gives a, b, c.
        std::vector<bool> placed(items_.size(), false);
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i].optional) {
                order.push_back(i);
                placed[i] = true;
            }
        }
        // With no plain item there is nothing for the first LEFT JOIN to hang from.
        if (order.empty())
            fail_at(sql_, core_.begin, "every table of the (+) join is outer-joined");
        bool progress = true;
        // Stops when all are placed or a whole pass adds nothing.
        while (order.size() < items_.size() && progress) {
            progress = false;
            for (std::size_t i = 0; i < items_.size(); ++i) {
                if (placed[i])
                    continue;
                bool ready = std::all_of(items_[i].depends.begin(), items_[i].depends.end(),
                                         [&](std::size_t d) { return placed[d]; });
                if (!ready)
                    continue;
                order.push_back(i);
                placed[i] = true;
                progress = true;
            }
        }
        // Whatever is still unplaced waits on another unplaced item.
        if (order.size() < items_.size())
            fail_at(sql_, core_.begin, "circular (+) outer joins");

        // The first placed item becomes the root and each later one is joined to the tree so far:
        // order a, b, c gives ((a , b) LEFT JOIN c), with "," joins carrying no ON and LEFT joins
        // carrying the AND of their conjuncts.
        TableRefPtr tree;
        for (std::size_t i : order) {
            Item& item = items_[i];
            if (!tree) {
                tree = std::move(item.ref);
                continue;
            }
            auto j = std::make_unique<TableRef>();
            j->kind = TableRef::Kind::Join;
            j->begin = tree->begin;
            j->join_type = item.optional ? "LEFT" : ",";
            j->left = std::move(tree);
            j->right = std::move(item.ref);
            if (item.optional)
                j->on = join_and(std::move(item.on));
            tree = std::move(j);
        }
        core_.from.push_back(std::move(tree));
    }

  private:
    // Which FROM item a column reference belongs to, or nullopt when it
    // refers to an enclosing query.
    std::optional<std::size_t> owner(const Expr& col) {
        // A qualified column matches the first item whose name equals the qualifier's last part;
        // an unknown qualifier is taken for an enclosing query unless it carries the marker.
        if (!col.qualifier.empty()) {
            const std::string& q = col.qualifier.back();
            for (std::size_t i = 0; i < items_.size(); ++i)
                if (items_[i].name == q)
                    return i;
            if (col.outer_marker)
                fail_at(sql_, col.begin, "unknown table " + q + " in (+) join");
            return std::nullopt;
        }
        // An unqualified column is looked up in the catalog columns of every item, and a name
        // found in two items is ambiguous; an item without a column list might hold the column,
        // which is noted.
        std::optional<std::size_t> found;
        bool unknown_table = false;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i].columns) {
                unknown_table = true;
                continue;
            }
            for (const auto& c : *items_[i].columns) {
                if (c.name == col.text) {
                    if (found)
                        fail_at(sql_, col.begin, "ambiguous column " + col.text);
                    found = i;
                }
            }
        }
        // Not found is only accepted when every item's columns were known and the column is
        // unmarked; it is then taken for an enclosing query's column.
        if (!found && (unknown_table || col.outer_marker))
            fail_at(sql_, col.begin,
                    "cannot tell which table column " + col.text + " of a (+) join belongs to");
        return found;
    }

    void collect(const Expr& e, std::set<std::size_t>& marked, std::set<std::size_t>& plain) {
        switch (e.kind) {
            case ExprKind::Column:
                // An unquoted, unqualified SYSDATE is read as a column reference but belongs to no
                // table, so it adds no dependency.
                if (e.text == "SYSDATE" && e.qualifier.empty() && !e.quoted)
                    return;
                // Columns of an enclosing query (nullopt) are left out of both sets.
                if (auto o = owner(e))
                    (e.outer_marker ? marked : plain).insert(*o);
                return;
            case ExprKind::Binary:
                // A marked condition under OR cannot be moved into a single ON clause.
                if (e.text == "OR")
                    fail_at(sql_, e.begin, "unsupported (+) inside an OR condition");
                break;
            case ExprKind::In:
            case ExprKind::Exists:
            case ExprKind::Subquery:
                // A conjunct that carries a marker and also holds a sub-query is refused.
                if (e.query)
                    fail_at(sql_, e.begin, "unsupported (+) together with a sub-query");
                break;
            default:
                break;
        }
        for (const auto& a : e.args)
            if (a)
                collect(*a, marked, plain);
    }

    // Walks only the arguments, the same path collect takes through a conjunct.
    static void clear_markers(Expr& e) {
        e.outer_marker = false;
        for (auto& a : e.args)
            if (a)
                clear_markers(*a);
    }

    ast::Core& core_;
    const Catalog& catalog_;
    std::string_view sql_;
    std::vector<Item> items_;
};

}  // namespace

void rewrite_outer_joins(ast::Core& core, const Catalog& catalog, std::string_view sql) {
    // Blocks without a marker in WHERE, or without WHERE, are left untouched.
    if (!core.where || !contains_outer_marker(*core.where))
        return;
    OuterJoins(core, catalog, sql).run();
}

}  // namespace dero::db::sqlite
