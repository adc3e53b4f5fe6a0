/*
 * Implements the sql subcommand, which runs one statement and prints its outcome. The connection
 * comes from the working folder's configuration, which also sets the regional formats, or from
 * --connect, --user and --password. returns_rows decides between a query, printed by print_rows as
 * tab-separated text or a JSON array, and an execute, whose affected-row count is printed.
 * Configuration errors exit with status 2 and database errors with status 1.
 */
#include <boost/json.hpp>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/commands.hpp"
#include "app/working_folder_option.hpp"
#include "config/connection_settings.hpp"
#include "db/error.hpp"
#include "db/factory/open_connection.hpp"
#include "db/sqlite/engine.hpp"
#include "demo/routines/register.hpp"
#include "log/log_file.hpp"
#include "regional/regional.hpp"

namespace dero::app {

namespace {

// The user and password here are used only when connect is non-empty; otherwise run_sql takes the
// configuration's credentials.
struct SqlOptions {
    WorkingFolderOption folder;
    std::string connect;
    std::string user;
    std::string password;
    bool json = false;
    std::string statement;
};

// Statements that return rows begin with SELECT or WITH (after blanks,
// comments and opening parentheses).
bool returns_rows(std::string_view sql) {
    std::size_t i = 0;
    for (;;) {
        while (i < sql.size() &&
               (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '('))
            ++i;
        if (sql.substr(i, 2) == "--") {
            auto end = sql.find('\n', i);
            // A line comment with no newline consumes the rest of the text, which leaves an empty
            // word and a false result.
            i = end == std::string_view::npos ? sql.size() : end;
        } else if (sql.substr(i, 2) == "/*") {
            auto end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    std::string word;
    // Only letters are read, in upper case, so "select*" gives SELECT but "WITHX" gives WITHX.
    // Anything other than SELECT or WITH, such as VALUES, goes through execute.
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
    return word == "SELECT" || word == "WITH";
}

void print_rows(const db::ResultSet& rows, bool json) {
    if (json) {
        boost::json::array out;
        for (const auto& row : rows.rows) {
            boost::json::object o;
            for (std::size_t i = 0; i < rows.columns.size(); ++i)
                o[rows.columns[i].name] = row[i].to_text();
            out.push_back(std::move(o));
        }
        std::cout << boost::json::serialize(out) << '\n';
        return;
    }
    for (std::size_t i = 0; i < rows.columns.size(); ++i)
        std::cout << (i ? "\t" : "") << rows.columns[i].name;
    std::cout << '\n';
    for (const auto& row : rows.rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            std::cout << (i ? "\t" : "") << row[i].to_text();
        std::cout << '\n';
    }
}

void run_sql(const SqlOptions& options) {
    db::ConnectParams params;
    params.working_folder = options.folder.folder();
    if (options.connect.empty()) {
        // The database the configuration names, with its credentials and
        // regional formats. The start-up's log lines are dropped: a tool run
        // must not read as a server restart in the monthly log.
        try {
            auto settings =
                config::load_connection_settings(params.working_folder, log::Writer::discarding());
            regional::set_current(settings.regional);
            params.connect_string = settings.vDataBase;
            params.user = settings.vUsuario;
            params.password = settings.vSenha;
        } catch (const config::ConfigError& e) {
            std::cerr << "dero-mobile sql: " << e.what() << "\n";
            throw CLI::RuntimeError(2);
        }
    } else {
        params.connect_string = options.connect;
        params.user = options.user;
        params.password = options.password;
    }
    // The embedded database's stored functions and procedures are the
    // suite's routines as the demo emulates them.
    if (db::sqlite::is_sqlite_connect_string(params.connect_string))
        demo::register_routines();
    try {
        auto connection = db::open_connection(params);
        if (returns_rows(options.statement)) {
            print_rows(connection->query(options.statement), options.json);
        } else {
            auto n = connection->execute(options.statement);
            if (options.json)
                std::cout << "{\"rows_affected\":" << n << "}\n";
            else
                std::cout << n << '\n';
        }
    } catch (const db::DatabaseError& e) {
        std::cerr << e.what() << '\n';
        throw CLI::RuntimeError(1);
    }
}

}  // namespace

void add_sql_command(CLI::App& app) {
    auto options = std::make_shared<SqlOptions>();
    auto* sql = app.add_subcommand(
        "sql", "Run one Oracle-dialect statement on the configured database and print the result");
    options->folder.add_to(*sql);
    sql->add_option("--connect", options->connect,
                    "Connect string instead of the configuration's (sqlite:<file> for the "
                    "embedded database)");
    sql->add_option("--user", options->user, "Database user (with --connect)");
    sql->add_option("--password", options->password, "Database password (with --connect)");
    sql->add_flag("--json", options->json, "Print the rows as a JSON array of objects");
    sql->add_option("statement", options->statement, "The statement")->required();
    sql->callback([options] { run_sql(*options); });
}

}  // namespace dero::app
