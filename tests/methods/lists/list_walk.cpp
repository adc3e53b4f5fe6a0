/*
 * Implements the shared list walk. call() looks a list method up in table_ by prefix and subject,
 * fills its parameters by name, runs its handler on the fixture's module, checks the log's last
 * two lines, and returns the JSON text. walk_every_list() first checks that each bound GetLista
 * method has a registered declaration. Then, for each registered list, it compares the all-rows
 * document with its JSON twin. For paged lists it also checks the count and that consecutive
 * windows rebuild the all-rows list exactly.
 */
#include "methods/lists/list_walk.hpp"

#include <algorithm>
#include <vector>

#include <boost/json.hpp>

namespace dero::methods::lists::test {
namespace {

namespace json = boost::json;

// Drops the envelope numbers of an object and of everything it holds: they
// depend on where the window starts.
void drop_ids(json::value& v) {
    // Only the "id" member is removed, but recursing into each remaining member and each array
    // element strips nested ids as well.
    if (auto* object = v.if_object()) {
        object->erase("id");
        for (auto& member : *object)
            drop_ids(member.value());
    } else if (auto* array = v.if_array()) {
        for (auto& element : *array)
            drop_ids(element);
    }
}

// The objects of a list document, without their envelope numbers and
// without `skip` fields.
json::array rows_of(const std::string& document, const std::set<std::string>& skip = {}) {
    const json::value v = json::parse(document);
    // A document that is null as a whole is a window past the end, and has no rows.
    if (v.is_null())
        return {};
    const auto& fields = v.at("fields").as_object();
    // Uses EXPECT, not ASSERT, so a malformed class is reported while its first member is still
    // read.
    EXPECT_EQ(fields.size(), 1u) << "a list class has one member";
    const json::value& array = fields.begin()->value();
    // A null list member also means no rows.
    if (array.is_null())
        return {};
    json::array rows;
    for (const auto& row : array.as_array()) {
        json::value object = row;
        drop_ids(object);
        auto& members = object.at("fields").as_object();
        for (const auto& name : skip)
            members.erase(name);
        rows.push_back(std::move(object));
    }
    return rows;
}

// The count field of a count call's object (the picture lists name it
// FQtd_Imagem).
std::string total_of(const json::value& object) {
    const auto& fields = object.at("fields").as_object();
    // FQtd_Registro is tried first; as_string throws if the field found is not a JSON string.
    for (const char* name : {"FQtd_Registro", "FQtd_Imagem"}) {
        if (const auto* total = fields.if_contains(name))
            return std::string(total->as_string());
    }
    ADD_FAILURE() << "no count field in " << json::serialize(object);
    return {};
}

}  // namespace

std::string ListWalk::call(const shared::RegisteredList& list, const std::string& prefix,
                           const std::string& tipo, std::int64_t inicio, std::int64_t fim) {
    using server::rpc::Arguments;
    using server::rpc::Method;
    // For example, prefix "GetLista" with subject "Cliente" looks up GetListaCliente.
    const Method* method = table_.find(prefix + list.subject);
    EXPECT_TRUE(method && method->handler) << prefix << list.subject;
    if (!method || !method->handler)
        return "null";
    Arguments args(*method);
    // Paging parameters take the call's own arguments, and every other parameter takes its value
    // from values_ by name. A name missing from values_ is reported and left unset.
    for (std::size_t i = 0; i < method->parameters.size(); ++i) {
        const auto& name = method->parameters[i].name;
        if (name == "vTipo")
            args.set(i, tipo);
        else if (name == "vInicio")
            args.set(i, inicio);
        else if (name == "vFim")
            args.set(i, fim);
        else if (auto it = values_.find(name); it != values_.end())
            args.set(i, it->second);
        else
            ADD_FAILURE() << "no value for parameter " << name << " of " << method->name;
    }
    // Clearing first leaves only this call's lines, whose last two must be the list's closing line
    // and then its dashes.
    clear_log();
    const auto result = method->handler(module(), args);
    const auto lines = log_lines();
    EXPECT_GE(lines.size(), 2u);
    if (lines.size() >= 2) {
        EXPECT_EQ(lines[lines.size() - 2], list.closing_line) << method->name << " " << tipo;
        EXPECT_EQ(lines.back(), list.dashes) << method->name << " " << tipo;
    }
    // The result must hold JsonText; otherwise std::get throws, and gtest reports the exception as
    // a failure.
    return std::get<server::rpc::JsonText>(result).text;
}

void ListWalk::walk_every_list(const WindowOnly& window_only) {
    const auto lists = shared::registered_lists();
    std::set<std::string> registered;
    for (const auto& list : lists)
        registered.insert(list.subject);
    for (const auto& method : table_.methods()) {
        if (method->handler && method->name.starts_with("GetLista")) {
            // substr(8) drops the eight characters of "GetLista", leaving the subject to look up
            // in the registry.
            EXPECT_TRUE(registered.contains(method->name.substr(8)))
                << method->name << " is bound but its declaration is not registered";
        }
    }

    for (const auto& list : lists) {
        SCOPED_TRACE(list.subject);
        // An empty tipo asks for all rows, with inicio and fim left at 0.
        const std::string everything = call(list, "GetLista", "");
        EXPECT_EQ(call(list, "GetJSONLista", ""), everything);
        const auto skip = window_only.contains(list.subject) ? window_only.at(list.subject)
                                                             : std::set<std::string>{};
        const json::array all = rows_of(everything, skip);
        // An ASSERT in this helper returns only from walk_every_list, so lists after a failing one
        // are not walked.
        ASSERT_FALSE(all.empty()) << "the demo database has rows for every list";
        if (!list.paged)
            continue;

        const json::array count = rows_of(call(list, "GetLista", "T"));
        ASSERT_EQ(count.size(), 1u);
        ASSERT_EQ(total_of(count[0]), std::to_string(all.size()));

        // Windows of a size that does not divide the total.
        const auto n = static_cast<std::int64_t>(all.size());
        // For example, 20 rows give max(3, 20/7+1) = 3, so the windows run 1-3 through 19-21. 50
        // rows give 8, so they run 1-8 through 49-56. The last window may be partial.
        const std::int64_t size = std::max<std::int64_t>(3, n / 7 + 1);
        json::array walked;
        for (std::int64_t first = 1; first <= n; first += size) {
            const std::string window = call(list, "GetLista", "I", first, first + size - 1);
            if (first == 1) {
                // The JSON twin is compared only on the first window.
                EXPECT_EQ(call(list, "GetJSONLista", "I", first, first + size - 1), window);
            }
            for (auto& row : rows_of(window, skip))
                walked.push_back(std::move(row));
        }
        // Equal arrays mean the same rows in the same order, once ids and window-only fields are
        // removed.
        EXPECT_EQ(walked, all);
        // The first window past the end must answer the literal document null.
        EXPECT_EQ(call(list, "GetLista", "I", n + 1, n + size), "null");
    }
}

}  // namespace dero::methods::lists::test
