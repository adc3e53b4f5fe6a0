/*
 * Builds the order tests' fixture around a recording database driver. Every session the server
 * opens is wrapped, so each procedure call is appended to a shared Watch, by name without its
 * package prefix and with its argument values. A hook registered for that name may then change the
 * values or throw before the engine runs the call. The constructor wires that driver, the demo
 * database's connect parameters, the log file and the working folder into the ModuleContext that
 * server modules are built from, then seeds rows through a separate checking connection. The other
 * helpers read back through that connection or copy the recorded calls under the Watch's mutex,
 * and order_json builds an upload body.
 */
#include "methods/orders/order_fixture.hpp"

#include <map>

#include <sqlite3.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

#include "db/error.hpp"
#include "db/forwarding_session.hpp"
#include "regional/ansi.hpp"
#include "support/module_log.hpp"

namespace dero::methods::orders::test {

namespace {

// Keeps what follows the last dot, so "PKG.PROC" gives "PROC" and a name with no dot is returned
// whole; both recording and hook lookup go through it.
std::string without_package(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

}  // namespace

// Sits between the connections and the engine: records every procedure
// call with the values the server passed (before the engine's own
// handling) and runs the test's hooks.
struct OrderDatabase::Watch {
    // Guards both calls and hooks, since sessions append from the server's side while the test
    // reads calls or registers hooks.
    mutable std::mutex mutex;
    std::vector<ProcedureCall> calls;
    // One hook per bare procedure name; registering again for the same name replaces the earlier
    // one.
    std::map<std::string, std::function<void(std::vector<db::Value>&)>> hooks;
};

namespace {

// Forwards everything to the wrapped session except call_procedure, which first reports the call.
class WatchedSession : public db::ForwardingSession {
  public:
    WatchedSession(std::unique_ptr<db::Session> inner,
                   std::function<void(const std::string&, std::vector<db::Value>&)> on_call)
        : ForwardingSession(std::move(inner)), on_call_(std::move(on_call)) {}

    std::vector<db::Value> call_procedure(const db::ProcedureDescription& procedure,
                                          const std::vector<db::Value>& arguments) override {
        // The arguments are copied so a hook can edit them; the edited copy, not the server's
        // original, is what the engine receives.
        std::vector<db::Value> values = arguments;
        on_call_(procedure.name, values);
        return inner_->call_procedure(procedure, values);
    }

  private:
    std::function<void(const std::string&, std::vector<db::Value>&)> on_call_;
};

// Each session it opens is wrapped, and all of them share the one callback and so the one Watch.
class WatchedDriver : public db::Driver {
  public:
    WatchedDriver(std::shared_ptr<db::Driver> inner,
                  std::function<void(const std::string&, std::vector<db::Value>&)> on_call)
        : inner_(std::move(inner)), on_call_(std::move(on_call)) {}
    std::unique_ptr<db::Session> open(const db::ConnectParams& params) override {
        return std::make_unique<WatchedSession>(inner_->open(params), on_call_);
    }

  private:
    std::shared_ptr<db::Driver> inner_;
    std::function<void(const std::string&, std::vector<db::Value>&)> on_call_;
};

}  // namespace

// The log file's date source is fixed, so the log lands in one known file whatever the day;
// log_lines reads the path for the same date.
OrderDatabase::OrderDatabase()
    : log_file_(logs_.path(), [] { return DateTime::date(2026, 12, 12); }),
      watch_(std::make_shared<Watch>()) {
    // The callback holds its own shared_ptr copy, keeping the Watch alive for as long as the
    // driver or any session holds the callback.
    auto watch = watch_;
    driver_ = std::make_shared<WatchedDriver>(
        db::sqlite::make_sqlite_driver(),
        [watch](const std::string& name, std::vector<db::Value>& values) {
            // The hook is copied out under the lock and run after it is released, so a hook can
            // call calls() or before() without deadlocking on the non-recursive mutex, and a throw
            // leaves call_procedure before the engine sees the call.
            std::function<void(std::vector<db::Value>&)> hook;
            {
                std::lock_guard lock(watch->mutex);
                // Recorded before the hook runs, so calls() shows the values as the server passed
                // them even when a hook rewrites them, and a call that a hook makes fail is still
                // recorded.
                watch->calls.push_back({without_package(name), values});
                if (auto it = watch->hooks.find(without_package(name)); it != watch->hooks.end())
                    hook = it->second;
            }
            if (hook)
                hook(values);
        });
    context_.connect_params = demo_.params();
    // Every connection the server's modules open goes through the watched driver.
    context_.open_connection = [driver = driver_](const db::ConnectParams& params) {
        return std::make_unique<db::Connection>(driver, params);
    };
    context_.log_file = &log_file_;
    context_.working_folder = demo_.folder();
    check_ = demo_.connect();

    // Company 901 and stock 901 are inserted before operator 901, which refers to stock 901;
    // operator 902 has no stock and product T-OFF is inactive.
    for (const char* sql : {
             "INSERT INTO EMPRESA (ID, NOME_EMPRESA) VALUES (901, 'Empresa de teste')",
             "INSERT INTO ESTOQUE (CD_ESTOQUE, DESCRICAO, ID) VALUES (901, 'Loja de teste', 901)",
             "INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, CD_ESTOQUE) VALUES (901, "
             "'Vendedor de teste', 901)",
             "INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR) VALUES (902, 'Sem estoque')",
             "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE) VALUES (900001, 'Cliente de teste')",
             "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, VL_VENDA, PC_IPI, PC_ICMS, ATIVO) "
             "VALUES ('T-1', 'Produto um', 10, 0, 0, 'S')",
             "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, VL_VENDA, PC_IPI, PC_ICMS, ATIVO) "
             "VALUES ('T-2', 'Produto dois', 5.5, 0, 0, 'S')",
             "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, VL_VENDA, ATIVO) "
             "VALUES ('T-OFF', 'Produto inativo', 1, 'N')",
             "INSERT INTO SERVICO (CD_SERVICO, DS_SERVICO, PC_ISS) VALUES (9001, 'Instalação', 0)",
         })
        check_->execute(sql);
}

OrderDatabase::~OrderDatabase() = default;

server::session::ServerModule& OrderDatabase::module() {
    // Created on the first call and cached, so repeated calls within a test share one module;
    // new_module builds a fresh one each time.
    if (!module_)
        module_ = new_module();
    return *module_;
}

std::unique_ptr<server::session::ServerModule> OrderDatabase::new_module() {
    return std::make_unique<server::session::ServerModule>(context_);
}

db::Value OrderDatabase::scalar(const std::string& sql, const db::Binds& binds) {
    auto rows = check_->query(sql, binds);
    // The first column of the first row, or a null Value when the query yields no rows.
    return rows.empty() ? db::Value() : rows.rows[0][0];
}

std::int64_t OrderDatabase::count(const std::string& sql, const db::Binds& binds) {
    // The argument is the text after FROM: count("COTACAO WHERE CD_COTACAO = :C", binds) runs
    // SELECT COUNT(*) FROM COTACAO WHERE CD_COTACAO = :C.
    return scalar("SELECT COUNT(*) FROM " + sql, binds).as_integer();
}

void OrderDatabase::set_next_value(const std::string& sequence, std::int64_t next) {
    // The engine keeps its sequences in a store of their own beside the
    // database file; a process holding a block of values drops it once it
    // sees the stored next value changed.
    sqlite3* store = nullptr;
    // The side store is opened directly with the SQLite C API at the database path plus
    // ".sequences", so this update goes through no watched session.
    const std::string file = demo_.database_file().string() + ".sequences";
    ASSERT_EQ(sqlite3_open(file.c_str(), &store), SQLITE_OK);
    const std::string sql = "UPDATE dero_sequences SET next_value = " + std::to_string(next) +
                            " WHERE name = '" + sequence + "'";
    // The result and change count are read before closing, since sqlite3_changes needs the open
    // handle, and the assertions come after the close so a failing one, which returns from this
    // function, leaves no handle open.
    const int rc = sqlite3_exec(store, sql.c_str(), nullptr, nullptr, nullptr);
    const int changed = sqlite3_changes(store);
    sqlite3_close(store);
    ASSERT_EQ(rc, SQLITE_OK);
    // Exactly one row must change, so a sequence name absent from the store fails the test instead
    // of silently doing nothing.
    ASSERT_EQ(changed, 1) << sequence;
}

std::vector<std::string> OrderDatabase::log_lines() const {
    return dero::test::module_log_lines(log_file_.path_for(DateTime::date(2026, 12, 12)));
}

std::vector<ProcedureCall> OrderDatabase::calls() const {
    // Returns a copy taken under the lock, so callers can iterate while sessions keep appending.
    std::lock_guard lock(watch_->mutex);
    return watch_->calls;
}

// Names in the order the calls were made.
std::vector<std::string> OrderDatabase::call_names() const {
    std::vector<std::string> names;
    for (const auto& call : calls())
        names.push_back(call.name);
    return names;
}

// Matches the bare name, so the caller passes it without the package.
std::vector<ProcedureCall> OrderDatabase::calls_of(const std::string& name) const {
    std::vector<ProcedureCall> found;
    for (auto& call : calls())
        if (call.name == name)
            found.push_back(call);
    return found;
}

void OrderDatabase::before(const std::string& name,
                           std::function<void(std::vector<db::Value>&)> hook) {
    // Replaces any hook already set for that name; the name must be bare because lookup strips the
    // package from the called name.
    std::lock_guard lock(watch_->mutex);
    watch_->hooks[name] = std::move(hook);
}

// Ids count up from 1 across the whole body: the list takes 1, then each order takes the next id
// before its items and then its services, so one document with one item and one service gives list
// 1, order 2, item 3, service 4.
std::string order_json(const std::vector<Document>& documents) {
    namespace json = boost::json;
    std::int64_t id = 0;
    auto envelope = [&](const char* type, json::object fields) {
        json::object o;
        o["type"] = type;
        o["id"] = ++id;
        o["fields"] = std::move(fields);
        return o;
    };
    // An empty array is sent as JSON null rather than [], which applies to item lists, service
    // lists and a list with no documents.
    auto array_or_null = [](json::array a) -> json::value {
        return a.empty() ? json::value(nullptr) : json::value(std::move(a));
    };
    json::array pedidos;
    std::int64_t list_id = ++id;
    for (const auto& d : documents) {
        json::object f;
        // Every order carries an empty sale code and the same fixed date.
        f["FCd_Venda"] = "";
        f["FCd_Cliente"] = d.cliente;
        f["FData"] = "12/12/2026";
        f["FCd_Operador"] = d.operador;
        f["FCd_Forma_Pagto"] = d.forma;
        f["FCd_Tipo_Pagto"] = d.tipo_pagto;
        f["FVl_Total"] = d.total;
        f["FDinamico_Cliente"] = d.dinamico_cliente;
        f["FDinamico1"] = d.dinamico1;
        f["FDinamico2"] = d.dinamico2;
        f["FObservacao"] = d.obs;
        f["FCd_Estoque"] = d.estoque;
        f["FTipo_Pedido"] = d.tipo;
        f["FCodigo_Gestao"] = d.codigo_gestao;
        f["FStatus"] = d.status;
        f["FEncerrarPedido"] = d.encerrar;
        f["FNr_Documento_Financeiro"] = d.nr_documento_financeiro;
        // The order's envelope is made with empty fields so its id comes before its lines' ids;
        // the real fields are put in once the lines are built.
        auto pedido = envelope("utPedido.TPedido", {});
        json::array itens;
        for (const auto& l : d.itens) {
            itens.push_back(envelope("utPedido.TItensPedido", {{"FCd_Venda", ""},
                                                               {"FCd_Produto", l.produto},
                                                               {"FQtd_Produto", l.quantidade},
                                                               {"FVl_Unitario", l.unitario},
                                                               {"FNreg_Escalonado", ""},
                                                               {"FCd_Contrato", l.contrato},
                                                               {"FObservacao", ""},
                                                               {"FVl_Unitario_Escalonado", ""},
                                                               {"FTp_Contrato", l.tp_contrato}}));
        }
        json::array servicos;
        for (const auto& s : d.servicos) {
            servicos.push_back(
                envelope("utPedido.TItensPedidoServico", {{"FCd_Venda", ""},
                                                          {"FCd_Servico", s.servico},
                                                          {"FQtd_Servico", s.quantidade},
                                                          {"FVl_Unitario", s.unitario},
                                                          {"FCd_Contrato", s.contrato},
                                                          {"FObservacao", ""},
                                                          {"FTp_Contrato", s.tp_contrato}}));
        }
        f["FItensPedido"] = array_or_null(std::move(itens));
        f["FItensPedidoServico"] = array_or_null(std::move(servicos));
        pedido["fields"] = std::move(f);
        pedidos.push_back(std::move(pedido));
    }
    json::object list;
    list["type"] = "utPedido.TListaPedido";
    list["id"] = list_id;
    list["fields"] = json::object{{"FListaPedido", array_or_null(std::move(pedidos))}};
    return json::serialize(list);
}

}  // namespace dero::methods::orders::test
