#pragma once

// The schema scripts: statements separated by a ";" that ends a line, "--"
// comments, and the {DIR} and {TABLE.COLUMN,...} placeholders that are filled
// when a database is created.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dero::demo {

struct SchemaScript {
    std::string name;  // file name, e.g. "04_catalogue.sql"
    std::string text;
};

// The scripts of demo/schema, in file-name order (compiled into the program).
const std::vector<SchemaScript>& schema_scripts();

// Statements of a script, without comments and without the closing ";".
// A ";" inside a quoted literal does not end a statement.
std::vector<std::string> split_statements(std::string_view script);

// Replaces every {...} placeholder outside quoted literals by what `fill`
// returns for its inner text. Placeholders inside literals are filled too,
// which is what {DIR} in the parameter values needs.
std::string fill_placeholders(std::string_view statement,
                              const std::function<std::string(std::string_view)>& fill);

}  // namespace dero::demo
