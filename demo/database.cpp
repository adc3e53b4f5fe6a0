/*
 * Builds a demo database file in three phases: every schema script except the sequences one runs
 * with {DIR} filled in, the generator writes its rows inside one transaction, and only then does
 * the sequences script run, each of its placeholders replaced by a key above the generated ones.
 * The connection is closed before the row hooks are installed on the file. Statements run one at a
 * time, and a failing one is rethrown with its script's name and its own text.
 */
#include "database.hpp"

#include <stdexcept>

#include "db/factory/open_connection.hpp"
#include "routines/register.hpp"
#include "sql_script.hpp"

namespace dero::demo {
namespace {

constexpr const char* sequences_script = "12_sequences.sql";

// "{TABLE.COLUMN,TABLE.COLUMN}" -> one more than the greatest of those columns.
std::string next_key(db::Connection& connection, std::string_view columns) {
    std::int64_t highest = 0;
    std::size_t start = 0;
    // The test uses <= so that the last item, which has no comma after it, is still read once.
    while (start <= columns.size()) {
        auto end = columns.find(',', start);
        if (end == std::string_view::npos)
            end = columns.size();
        const auto item = columns.substr(start, end - start);
        const auto dot = item.find('.');
        if (dot == std::string_view::npos)
            throw std::runtime_error("bad sequence placeholder {" + std::string(columns) + "}");
        const auto rows = connection.query("SELECT NVL(MAX(" + std::string(item.substr(dot + 1)) +
                                           "), 0) FROM " + std::string(item.substr(0, dot)));
        highest = std::max(highest, rows.rows.at(0).at(0).as_integer());
        start = end + 1;
    }
    return std::to_string(highest + 1);
}

void run(db::Connection& connection, const SchemaScript& script,
         const std::function<std::string(std::string_view)>& fill) {
    for (const auto& statement : split_statements(script.text)) {
        try {
            connection.execute(fill_placeholders(statement, fill));
        } catch (const std::exception& e) {
            // The error names the script and repeats the failing statement before placeholders
            // were filled.
            throw std::runtime_error(script.name + ": " + e.what() + "\n" + statement);
        }
    }
}

}  // namespace

std::filesystem::path picture_folder(const std::filesystem::path& folder) {
    return folder / "Imagens" / "Produtos";
}

void create_parameter_folders(const std::filesystem::path& folder) {
    for (const auto& sub : {folder / "Imagens" / "Servicos", folder / "Imagens" / "Produtos",
                            folder / "Imagens" / "Operadores", folder / "Documentos"}) {
        std::filesystem::create_directories(sub);
    }
}

RowCounts create_database(const std::filesystem::path& file, const std::filesystem::path& folder,
                          GeneratorOptions options) {
    // The file must not exist, so creation never writes over an existing database.
    if (std::filesystem::exists(file))
        throw std::runtime_error(file.string() + " already exists");
    register_routines();
    create_parameter_folders(folder);
    // options is taken by value, so filling in the default picture folder does not reach the
    // caller.
    if (options.picture_folder.empty())
        options.picture_folder = picture_folder(folder);

    auto connection = db::open_connection({"sqlite:" + file.string(), "", "", folder});
    const std::string dir = folder.generic_string();
    auto fill_dir = [&](std::string_view name) -> std::string {
        if (name == "DIR")
            return dir;
        throw std::runtime_error("unknown placeholder {" + std::string(name) + "}");
    };
    for (const auto& script : schema_scripts()) {
        if (script.name != sequences_script)
            run(*connection, script, fill_dir);
    }

    // The generated rows commit together, and any failure rolls them all back before rethrowing.
    connection->begin();
    RowCounts counts;
    try {
        counts = generate(*connection, options);
        connection->commit();
    } catch (...) {
        connection->rollback();
        throw;
    }

    // The sequences script runs after the commit, so its next values start above every key the
    // generator wrote.
    for (const auto& script : schema_scripts()) {
        if (script.name == sequences_script) {
            run(*connection, script,
                [&](std::string_view columns) { return next_key(*connection, columns); });
        }
    }
    connection->disconnect();
    install_row_hooks(file);
    return counts;
}

}  // namespace dero::demo
