// What every list must do the same way, walked over the registry of list
// declarations on the demo database: the count is the number of rows that
// consecutive windows deliver, and of the all-rows call, in the same order;
// a window past the end is null; every call ends with the list's closing
// lines; a list and its JSON twin answer the same document.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "methods/lists/list_fixture.hpp"
#include "methods/lists/master_data_lists.hpp"
#include "methods/receiving/receiving.hpp"
#include "methods/shared/list_registry.hpp"
#include "server/rpc/method_table.hpp"

namespace dero::methods::lists::test {
namespace {

namespace json = boost::json;
using server::rpc::Arguments;
using server::rpc::Method;

// The value every list gets for a parameter, by name (paging aside).
const std::map<std::string, std::string> kValues = {
    {"vData", ""},
    {"vCd_Operador", "1"},
    {"vModulo", "RESTAURANTE"},
};

// Fields that only windows fill (the rows are otherwise the same).
const std::map<std::string, std::set<std::string>> kWindowOnly = {
    {"Operador", {"FAo_Ambiental"}},
};

// Drops the envelope numbers of an object and of everything it holds: they
// depend on where the window starts.
void drop_ids(json::value& v) {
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
    if (v.is_null())
        return {};
    const auto& fields = v.at("fields").as_object();
    EXPECT_EQ(fields.size(), 1u) << "a list class has one member";
    const json::value& array = fields.begin()->value();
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

class EveryList : public ListDatabase {
  protected:
    EveryList() {
        bind_master_data_lists(table_);
        receiving::bind_receiving_methods(table_);
    }

    // Calls a list's row directly on the fixture's module; checks the closing
    // lines of the call.
    std::string call(const shared::RegisteredList& list, const std::string& prefix,
                     const std::string& tipo, std::int64_t inicio = 0, std::int64_t fim = 0) {
        const Method* method = table_.find(prefix + list.subject);
        EXPECT_TRUE(method && method->handler) << prefix << list.subject;
        Arguments args(*method);
        for (std::size_t i = 0; i < method->parameters.size(); ++i) {
            const auto& name = method->parameters[i].name;
            if (name == "vTipo")
                args.set(i, tipo);
            else if (name == "vInicio")
                args.set(i, inicio);
            else if (name == "vFim")
                args.set(i, fim);
            else if (auto it = kValues.find(name); it != kValues.end())
                args.set(i, it->second);
            else
                ADD_FAILURE() << "no value for parameter " << name << " of " << method->name;
        }
        clear_log();
        const auto result = method->handler(module(), args);
        const auto lines = log_lines();
        EXPECT_GE(lines.size(), 2u);
        if (lines.size() >= 2) {
            EXPECT_EQ(lines[lines.size() - 2], list.closing_line) << method->name << " " << tipo;
            EXPECT_EQ(lines.back(), list.dashes) << method->name << " " << tipo;
        }
        return std::get<server::rpc::JsonText>(result).text;
    }

    server::rpc::MethodTable table_ = server::rpc::remote_interface();
};

TEST_F(EveryList, CountWindowsAllRowsPastTheEndClosingLinesAndTwin) {
    const auto lists = shared::registered_lists();
    std::set<std::string> registered;
    for (const auto& list : lists)
        registered.insert(list.subject);
    for (const auto& method : table_.methods()) {
        if (method->handler && method->name.starts_with("GetLista")) {
            EXPECT_TRUE(registered.contains(method->name.substr(8)))
                << method->name << " is bound but its declaration is not registered";
        }
    }

    for (const auto& list : lists) {
        SCOPED_TRACE(list.subject);
        const std::string everything = call(list, "GetLista", "");
        EXPECT_EQ(call(list, "GetJSONLista", ""), everything);
        const auto skip = kWindowOnly.contains(list.subject) ? kWindowOnly.at(list.subject)
                                                             : std::set<std::string>{};
        const json::array all = rows_of(everything, skip);
        ASSERT_FALSE(all.empty()) << "the demo database has rows for every list";
        if (!list.paged)
            continue;

        const json::array count = rows_of(call(list, "GetLista", "T"));
        ASSERT_EQ(count.size(), 1u);
        const std::string total(count[0].at("fields").at("FQtd_Registro").as_string());
        ASSERT_EQ(total, std::to_string(all.size()));

        // Windows of a size that does not divide the total.
        const auto n = static_cast<std::int64_t>(all.size());
        const std::int64_t size = std::max<std::int64_t>(3, n / 7 + 1);
        json::array walked;
        for (std::int64_t first = 1; first <= n; first += size) {
            const std::string window = call(list, "GetLista", "I", first, first + size - 1);
            if (first == 1) {
                EXPECT_EQ(call(list, "GetJSONLista", "I", first, first + size - 1), window);
            }
            for (auto& row : rows_of(window, skip))
                walked.push_back(std::move(row));
        }
        EXPECT_EQ(walked, all);
        EXPECT_EQ(call(list, "GetLista", "I", n + 1, n + size), "null");
    }
}

}  // namespace
}  // namespace dero::methods::lists::test
