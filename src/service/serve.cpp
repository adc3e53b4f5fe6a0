#include "service/serve.hpp"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "methods/queries/query_limits.hpp"
#include "config/connection_section.hpp"
#include "config/connection_settings.hpp"
#include "config/ini_file.hpp"
#include "db/factory/open_connection.hpp"
#include "log/log_file.hpp"
#include "paths/paths_section.hpp"
#include "server/transports/rpc_server.hpp"
#include "service/file_limit.hpp"
#include "service/method_handlers.hpp"
#include "service/operator_prompt.hpp"
#include "service/server_options.hpp"
#include "service/systemd_notify.hpp"

namespace dero::service {

namespace {

constexpr char CR = '\r';

// What one attempt to connect may take (a slow or unreachable database
// server); the service manager is told to wait this long beyond each retry's
// pause.
constexpr std::chrono::seconds kAttemptAllowance{120};

// The server never makes a database: a missing file is an error.
db::ConnectParams params_of(const config::ConnectionSettings& cs,
                            const std::filesystem::path& folder) {
    return db::ConnectParams{cs.vDataBase, cs.vUsuario, cs.vSenha, folder, false};
}

// Raises the open-file limit as far as allowed and keeps the connection cap
// within it.
void fit_connections_to_file_limit(ServerOptions& options) {
    const auto files = raise_open_file_limit();
    const auto allowed = connections_within(files);
    auto& cap = options.transport.max_connections;
    if (cap > allowed) {
        std::cerr << "dero-mobile: MAXIMO_CONEXOES " << cap << " is more than the limit of "
                  << files << " open files leaves room for; serving at most " << allowed
                  << " connections\n";
        cap = allowed;
    }
}

std::string for_terminal(std::string text) {
    std::replace(text.begin(), text.end(), CR, '\n');
    return text;
}

// The start-up's connection check: starts the transports on the configured
// ports and connects once to prove the database can be reached. On failure
// the operator is asked to retry with a login (on a terminal), or the check
// is retried with a growing wait a bounded number of times (as a service).
class ConnectionCheck {
  public:
    ConnectionCheck(config::ConnectionSettings& cs, config::IniFile& ini, const ServerOptions& o,
                    const std::filesystem::path& folder, const log::Writer& log,
                    server::transports::RpcServer& server)
        : cs_(cs), ini_(ini), options_(o), folder_(folder), log_(log), server_(server) {}

    // The connected connection, or nullptr when start-up must end.
    std::unique_ptr<db::Connection> run() {
        listen_failed_ = false;
        log_("Realizando conexão");
        const bool interactive = OperatorPrompt::available();
        OperatorPrompt prompt;
        bool login_requested = false;
        auto wait = options_.first_retry_wait;
        for (int attempt = 1;; ++attempt) {
            std::string failure = std::string(
                                      "Atenção, não foi possível conectar ao banco de "
                                      "dados Oracle!") +
                                  CR + "Dados de Conexão: " + CR;
            std::string error;
            std::unique_ptr<db::Connection> connection;
            try {
                start_transports();
                if (login_requested) {
                    login_requested = false;
                    connection = login(prompt);
                }
                if (!connection) {
                    log_("Executável - Windows 64");
                    log_("Caminho executável: " + folder_.string());
                    connection = db::open_connection(params_of(cs_, folder_));
                    connection->connect();
                    log_("Conexão realizada com sucesso");
                }
            } catch (const server::transports::ListenError& e) {
                // Not a database matter, and waiting does not free a port.
                log_("Erro ao conectar: " + std::string(e.what()));
                std::cerr << "dero-mobile: " << e.what() << "\n";
                listen_failed_ = true;
                return nullptr;
            } catch (const std::exception& e) {
                error = e.what();
                if (error.empty())
                    error = "unknown error";
                failure += "Database: " + cs_.vDataBase + CR + "Usuário: " + cs_.vUsuario;
                log_("Erro ao conectar: " + error);
            }
            if (error.empty())
                return connection;

            if (interactive) {
                if (!prompt.ask_yes_no(
                        for_terminal(failure + CR + "Erro: " + error + CR + "Deseja reconectar?")))
                    return nullptr;
                login_requested = true;
                continue;
            }
            if (attempt >= options_.connect_attempts) {
                std::cerr << "dero-mobile: could not connect to the database after " << attempt
                          << " attempt(s): " << error << "\n";
                return nullptr;
            }
            std::cerr << "dero-mobile: connection attempt " << attempt << " of "
                      << options_.connect_attempts << " failed (" << error << "); retrying in "
                      << wait.count() << " ms\n";
            // Under systemd the start-up is still going on: push the unit's
            // start timeout past the wait and the next attempt.
            const auto extension =
                std::chrono::duration_cast<std::chrono::microseconds>(wait + kAttemptAllowance);
            notify_systemd(
                "STATUS=Database connection attempt " + std::to_string(attempt) +
                " failed; retrying\nEXTEND_TIMEOUT_USEC=" + std::to_string(extension.count()));
            std::this_thread::sleep_for(wait);
            wait = std::min<std::chrono::milliseconds>(wait * 2, std::chrono::minutes(1));
        }
    }

    // Whether the last run() ended because a port could not be listened on.
    bool listen_failed() const { return listen_failed_; }

  private:
    void start_transports() {
        server_.stop();
        auto settings = options_.transport;
        settings.http_port = parse_port(cs_.vPortaSync);
        if (options_.tcp_port_text.empty()) {
            if (settings.http_port == 65535)
                throw std::runtime_error("no port left for TCP after 65535; set PORTA_TCP");
            settings.tcp_port = settings.http_port == 0 ? 0 : settings.http_port + 1;
        } else {
            settings.tcp_port = parse_port(options_.tcp_port_text);
        }
        server_.start(settings);
    }

    // The login dialog: user, password and server as the operator confirms
    // them; once they connect, they are written back enciphered.
    std::unique_ptr<db::Connection> login(OperatorPrompt& prompt) {
        std::cout << "Assistente de Banco de Dados\n";
        auto user = prompt.ask_value("User_Name", cs_.vUsuario, false);
        auto password = user ? prompt.ask_value("Password", cs_.vSenha, true) : std::nullopt;
        auto server = password ? prompt.ask_value("Database", cs_.vDataBase, false) : std::nullopt;
        if (!server)
            throw std::runtime_error("login cancelled");
        auto typed = cs_;
        typed.vUsuario = *user;
        typed.vSenha = *password;
        typed.vDataBase = *server;
        auto connection = db::open_connection(params_of(typed, folder_));
        connection->connect();
        // A value whose key is not in the file keeps what was typed for this
        // run; it is not written anywhere.
        cs_ = typed;
        config::rewrite_connection_value(ini_, config::kUserKey, typed.vUsuario);
        config::rewrite_connection_value(ini_, config::kPasswordKey, typed.vSenha);
        config::rewrite_connection_value(ini_, config::kServerKey, typed.vDataBase);
        return connection;
    }

    config::ConnectionSettings& cs_;
    config::IniFile& ini_;
    const ServerOptions& options_;
    const std::filesystem::path& folder_;
    const log::Writer& log_;
    server::transports::RpcServer& server_;
    bool listen_failed_ = false;
};

}  // namespace

int serve(const std::filesystem::path& working_folder) {
    log::LogFile log_file(working_folder);
    log::Writer log(log_file, log::kStartupSeparator);

    config::ConnectionSettings cs;
    std::optional<config::IniFile> ini;
    ServerOptions options;
    paths::PathMap path_map;
    try {
        cs = config::load_connection_settings(working_folder, log);
        regional::set_current(cs.regional);
        ini.emplace(cs.file);
        options = read_server_options(*ini);
        fit_connections_to_file_limit(options);
        path_map = paths::read_path_map(*ini);
    } catch (const config::ConfigFileNotFound& e) {
        log(std::string("Sem permissão para iniciar: ") + e.what());
        std::cerr << "dero-mobile: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "dero-mobile: the configuration cannot be used: " << e.what() << "\n";
        return 2;
    }

    auto table = server::rpc::remote_interface();
    bind_all_methods(table);

    server::session::ModuleContext context;
    context.connect_params = params_of(cs, working_folder);
    context.open_connection = [](const db::ConnectParams& p) { return db::open_connection(p); };
    context.log_file = &log_file;
    context.working_folder = working_folder;
    context.upload_limits = options.uploads;
    methods::queries::set_query_limits(options.queries);
    context.paths = std::move(path_map);
    server::session::SessionManager sessions(context, options.sessions);

    // The start-up connection stays open for the life of the process and
    // answers /health.
    std::unique_ptr<db::Connection> main_connection;
    std::mutex main_mutex;
    server::transports::RpcServer server(table, sessions, [&]() -> std::pair<bool, std::string> {
        std::lock_guard lock(main_mutex);
        if (!main_connection)
            return {false, "not connected yet"};
        try {
            main_connection->query("SELECT 1 FROM DUAL");
            return {true, ""};
        } catch (const std::exception& e) {
            return {false, e.what()};
        }
    });

    {
        ConnectionCheck check(cs, *ini, options, working_folder, log, server);
        auto connection = check.run();
        if (!connection) {
            server.stop();
            sessions.stop(std::chrono::seconds(5));
            return check.listen_failed() ? 4 : 3;
        }
        std::lock_guard lock(main_mutex);
        main_connection = std::move(connection);
    }
    // Sessions connect with what the start-up ended up with (an interactive
    // login may have changed it).
    sessions.set_connect_params(params_of(cs, working_folder));

    std::cout << "dero-mobile: serving HTTP on " << options.transport.bind_address << ":"
              << server.http_port() << " and TCP on " << options.transport.bind_address << ":"
              << server.tcp_port() << std::endl;

    boost::asio::io_context signals_io;
    boost::asio::signal_set signals(signals_io, SIGTERM, SIGINT);
    signals.async_wait([](const boost::system::error_code&, int) {});
    // The start-up sequence is over: the database answered, both transports
    // listen and a stop request is caught, so the service manager may stop
    // the server from now on.
    notify_systemd("READY=1\nSTATUS=Serving HTTP on port " + std::to_string(server.http_port()) +
                   " and TCP on port " + std::to_string(server.tcp_port()));
    signals_io.run();

    // Graceful stop: no new connections, calls in flight finish (bounded),
    // then the connections, the modules and their database sessions close.
    notify_systemd("STOPPING=1");
    server.stop_accepting();
    const bool drained = sessions.stop(options.stop_grace);
    server.stop();
    if (!drained) {
        std::cerr << "dero-mobile: calls still running after " << options.stop_grace.count()
                  << " ms; stopping anyway\n";
        std::cout.flush();
        std::_Exit(1);
    }
    return 0;
}

}  // namespace dero::service
