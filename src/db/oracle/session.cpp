#include "db/oracle/session.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "db/error.hpp"
#include "db/oracle/errors.hpp"
#include "db/oracle/procedure_call.hpp"
#include "db/oracle/values.hpp"

namespace dero::db::oracle {

namespace {

// Statements kept prepared per session by the Oracle client (by text).
constexpr std::uint32_t kStatementCacheSize = 100;

// The session settings the statements' text rendering relies on. The
// territory resets the numeric characters and the date format, so those come
// after it. The language implies WEST_EUROPEAN text order, but a client's
// NLS_SORT or NLS_COMP would override that; the lists handhelds receive are
// in that linguistic order with binary comparisons, so both are stated.
constexpr const char* kSessionSettings[] = {
    "ALTER SESSION SET NLS_LANGUAGE = 'BRAZILIAN PORTUGUESE' NLS_TERRITORY = 'BRAZIL'",
    "ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.' NLS_DATE_FORMAT = 'DD/MM/RRRR'",
    "ALTER SESSION SET NLS_SORT = 'WEST_EUROPEAN' NLS_COMP = 'BINARY'",
};

std::uint32_t length_of(std::string_view s) {
    if (s.size() > UINT32_MAX)
        throw DatabaseError("text too long for Oracle");
    return static_cast<std::uint32_t>(s.size());
}

}  // namespace

OracleSession::OracleSession(const ConnectParams& params, const OracleSettings& settings,
                             const DpiApi& api)
    : api_(api),
      params_(params),
      settings_(settings),
      ctx_(api.context(params.working_folder)),
      conn_(nullptr, ConnRelease{&api}) {
    open();
}

OracleSession::~OracleSession() {
    // An open transaction is not committed by going away; a session known
    // to be gone is not asked for anything (that could wait on a dead network).
    if (conn_ && in_transaction_ && !lost_)
        api_.conn_rollback(conn_.get());
}

void OracleSession::open() {
    dpiCommonCreateParams common{};
    check(api_.init_common_create_params(ctx_, &common));
    // Sessions may be served by different threads over their life.
    common.createMode = DPI_MODE_CREATE_THREADED;
    common.encoding = "UTF-8";  // AL32UTF8 on the client side
    common.nencoding = "UTF-8";
    common.stmtCacheSize = kStatementCacheSize;
    dpiConnCreateParams create{};
    check(api_.init_conn_create_params(ctx_, &create));

    const std::string connect =
        with_expire_time(params_.connect_string, settings_.expire_time_minutes);
    dpiConn* conn = nullptr;
    check(api_.conn_create(ctx_, params_.user.data(), length_of(params_.user),
                           params_.password.data(), length_of(params_.password), connect.data(),
                           length_of(connect), &common, &create, &conn));
    conn_.reset(conn);
    lost_ = false;
    set_call_timeout(settings_.call_timeout);
    for (const char* sql : kSessionSettings)
        run(prepare(sql).get());
    last_call_ = Clock::now();
}

void OracleSession::set_call_timeout(std::chrono::milliseconds timeout) {
    const auto ms = timeout.count();
    check(api_.conn_set_call_timeout(
        conn_.get(),
        ms <= 0 ? 0 : static_cast<std::uint32_t>(std::min<long long>(ms, UINT32_MAX))));
}

void OracleSession::ensure_alive() {
    const auto now = Clock::now();
    const bool idle = now - last_call_ >= settings_.ping_after_idle;
    last_call_ = now;
    if (!idle)
        return;
    set_call_timeout(settings_.ping_timeout);
    if (api_.conn_ping(conn_.get()) == DPI_SUCCESS) {
        set_call_timeout(settings_.call_timeout);
        return;
    }
    // The ping's short timeout stays on the dead connection, so that letting
    // it go cannot wait long either.
    const DatabaseError error = last_error();
    if (in_transaction_)
        drop(error);
    // Nothing of this session is lost with it: carry on with a new one.
    conn_.reset();
    open();
}

DatabaseError OracleSession::last_error() {
    dpiErrorInfo info{};
    api_.context_get_error(ctx_, &info);
    return to_database_error(info);
}

void OracleSession::check(int status) {
    if (status == DPI_SUCCESS)
        return;
    DatabaseError error = last_error();
    if (error.connection_lost())
        lost_ = true;
    throw error;
}

// How a column is fetched when ODPI-C's default does not suit: numbers as
// exact text, LOBs read whole as text or bytes, ROWIDs as text.
void OracleSession::define_column(dpiStmt* stmt, std::uint32_t position,
                                  const dpiDataTypeInfo& info) {
    auto define = [&](dpiOracleTypeNum type, std::uint32_t size, int size_is_bytes) {
        check(api_.stmt_define_value(stmt, position, type, DPI_NATIVE_TYPE_BYTES, size,
                                     size_is_bytes, nullptr));
    };
    switch (info.oracleTypeNum) {
        case DPI_ORACLE_TYPE_NUMBER:
            define(DPI_ORACLE_TYPE_NUMBER, 0, 0);
            break;
        case DPI_ORACLE_TYPE_CLOB:
            define(DPI_ORACLE_TYPE_LONG_VARCHAR, 0, 0);
            break;
        case DPI_ORACLE_TYPE_NCLOB:
            define(DPI_ORACLE_TYPE_LONG_NVARCHAR, 0, 0);
            break;
        case DPI_ORACLE_TYPE_BLOB:
            define(DPI_ORACLE_TYPE_LONG_RAW, 0, 0);
            break;
        case DPI_ORACLE_TYPE_ROWID:
        case DPI_ORACLE_TYPE_UROWID:
            define(DPI_ORACLE_TYPE_VARCHAR, 4000, 1);
            break;
        default:
            break;
    }
}

StmtHandle OracleSession::prepare(std::string_view sql) {
    dpiStmt* stmt = nullptr;
    check(api_.conn_prepare_stmt(conn_.get(), 0, sql.data(), length_of(sql), nullptr, 0, &stmt));
    return StmtHandle(stmt, StmtRelease{&api_});
}

OracleSession::Bound OracleSession::make_variable(BindPlan plan) {
    dpiVar* var = nullptr;
    dpiData* data = nullptr;
    check(api_.conn_new_var(conn_.get(), plan.oracle_type, plan.native_type, 1, plan.size, 1, 0,
                            nullptr, &var, &data));
    Bound bound{VarHandle(var, VarRelease{&api_}), data, std::move(plan)};
    const BindPlan& s = bound.plan;
    if (s.is_null) {
        data->isNull = 1;
        return bound;
    }
    switch (s.native_type) {
        case DPI_NATIVE_TYPE_BYTES:
            check(api_.var_set_from_bytes(var, 0, s.bytes.data(), length_of(s.bytes)));
            break;
        case DPI_NATIVE_TYPE_INT64:
            dpiData_setInt64(data, s.integer);
            break;
        case DPI_NATIVE_TYPE_DOUBLE:
            dpiData_setDouble(data, s.real);
            break;
        case DPI_NATIVE_TYPE_BOOLEAN:
            dpiData_setBool(data, s.boolean ? 1 : 0);
            break;
        case DPI_NATIVE_TYPE_TIMESTAMP: {
            const dpiTimestamp& t = s.timestamp;
            dpiData_setTimestamp(data, t.year, t.month, t.day, t.hour, t.minute, t.second,
                                 t.fsecond, 0, 0);
            break;
        }
        default:
            throw DatabaseError("internal error: unexpected bind type");
    }
    return bound;
}

std::vector<OracleSession::Bound> OracleSession::bind_statement(dpiStmt* stmt, const Binds& binds) {
    std::uint32_t count = 0;
    check(api_.stmt_get_bind_count(stmt, &count));
    std::vector<std::string> names;
    if (count > 0) {
        std::vector<const char*> name_ptrs(count);
        std::vector<std::uint32_t> name_lengths(count);
        std::uint32_t found = count;
        check(api_.stmt_get_bind_names(stmt, &found, name_ptrs.data(), name_lengths.data()));
        for (std::uint32_t i = 0; i < found; ++i)
            names.emplace_back(name_ptrs[i], name_lengths[i]);
    }
    const auto assigned = assign_binds(names, binds);
    // Oracle counts positions per occurrence in SQL and per name in PL/SQL;
    // when no name repeats both are the order of the names, and binding by
    // position also serves numbered placeholders (:1, :2). A repeated name is
    // bound by name, which fills all of its occurrences.
    const bool by_position = count == names.size();
    std::vector<Bound> bound;
    bound.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        bound.push_back(make_variable(statement_bind(binds[assigned[i]].value)));
        dpiVar* var = bound.back().var.get();
        if (by_position) {
            check(api_.stmt_bind_by_pos(stmt, static_cast<std::uint32_t>(i + 1), var));
        } else {
            const std::string placeholder = ":" + names[i];
            check(api_.stmt_bind_by_name(stmt, placeholder.data(), length_of(placeholder), var));
        }
    }
    return bound;
}

std::uint32_t OracleSession::run(dpiStmt* stmt) {
    dpiStmtInfo info{};
    check(api_.stmt_get_info(stmt, &info));
    dpiExecMode mode = DPI_MODE_EXEC_DEFAULT;
    if (!in_transaction_ && !info.isQuery)
        mode |= DPI_MODE_EXEC_COMMIT_ON_SUCCESS;
    std::uint32_t columns = 0;
    if (api_.stmt_execute(stmt, mode, &columns) == DPI_SUCCESS)
        return columns;
    const DatabaseError error = last_error();
    if (error.connection_lost())
        drop(error);
    // A failed statement undoes its own changes, but the transaction it
    // opened stays, holding its locks until the next commit; outside a
    // transaction nothing else is in it.
    if ((mode & DPI_MODE_EXEC_COMMIT_ON_SUCCESS) && api_.conn_rollback(conn_.get()) != DPI_SUCCESS)
        drop(error);
    throw error;
}

ResultSet OracleSession::query(std::string_view sql, const Binds& binds) {
    ensure_alive();
    auto stmt = prepare(sql);
    auto bound = bind_statement(stmt.get(), binds);
    return fetch_all(stmt.get(), ReadOnlyLimits{std::chrono::milliseconds(0), 0});
}

ResultSet OracleSession::query_read_only(std::string_view sql, const Binds& binds,
                                         const ReadOnlyLimits& limits) {
    // SET TRANSACTION must open a transaction; one with changes of its own
    // cannot become read-only.
    if (in_transaction_)
        throw read_only_refusal("a read-only query inside an open transaction");
    ensure_alive();
    auto stmt = prepare(sql);
    // Decided before anything runs: DDL would commit and take effect at once
    // whatever transaction it is in, and a PL/SQL block may do anything.
    dpiStmtInfo info{};
    check(api_.stmt_get_info(stmt.get(), &info));
    if (!info.isQuery)
        throw read_only_refusal("only a query may run here");
    auto bound = bind_statement(stmt.get(), binds);

    std::uint32_t previous_timeout = 0;
    check(api_.conn_get_call_timeout(conn_.get(), &previous_timeout));
    // Ends the read-only transaction and restores the call timeout, whatever
    // became of the query; nothing is left to roll back but the snapshot.
    struct Restore {
        OracleSession& session;
        std::uint32_t timeout;
        ~Restore() {
            if (session.lost_)
                return;
            session.api_.conn_rollback(session.conn_.get());
            session.api_.conn_set_call_timeout(session.conn_.get(), timeout);
        }
    } restore{*this, previous_timeout};
    {
        // SET TRANSACTION must be the transaction's first statement: end
        // whatever an earlier statement left open (nothing was meant to be
        // kept outside a transaction).
        check(api_.conn_rollback(conn_.get()));
        // Not through run(): its commit would end the transaction at once.
        auto set = prepare("SET TRANSACTION READ ONLY");
        std::uint32_t columns = 0;
        check(api_.stmt_execute(set.get(), DPI_MODE_EXEC_DEFAULT, &columns));
    }
    const auto ms = limits.time.count();
    check(api_.conn_set_call_timeout(
        conn_.get(),
        ms <= 0 ? 0 : static_cast<std::uint32_t>(std::min<long long>(ms, UINT32_MAX))));
    try {
        return fetch_all(stmt.get(), limits);
    } catch (const DatabaseError& e) {
        // DPI-1067: call timeout exceeded.
        if (std::string_view(e.what()).substr(0, 8) == "DPI-1067")
            throw DatabaseError(time_limit_exceeded(limits).what(), kLimitExceededCode,
                                e.connection_lost());
        throw;
    }
}

ResultSet OracleSession::fetch_all(dpiStmt* stmt, const ReadOnlyLimits& limits) {
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    check(api_.stmt_set_fetch_array_size(stmt, fetch_array_size({}, limits.max_rows)));
    const std::uint32_t count = run(stmt);

    ResultSet result;
    std::vector<dpiDataTypeInfo> types(count);
    result.columns.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        dpiQueryInfo info{};
        check(api_.stmt_get_query_info(stmt, i + 1, &info));
        std::string name(info.name, info.nameLength);
        try {
            result.columns.push_back(Column{name, column_type(info.typeInfo)});
        } catch (const DatabaseError& e) {
            throw DatabaseError("column " + name + ": " + e.what());
        }
        types[i] = info.typeInfo;
    }
    // Set before the first fetch and before any column's buffer exists,
    // now that the select list is known.
    check(api_.stmt_set_fetch_array_size(stmt, fetch_array_size(types, limits.max_rows)));
    for (std::uint32_t i = 0; i < count; ++i)
        define_column(stmt, i + 1, types[i]);

    for (;;) {
        int found = 0;
        std::uint32_t buffer_row = 0;
        check(api_.stmt_fetch(stmt, &found, &buffer_row));
        if (!found)
            break;
        std::vector<Value> row;
        row.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            dpiNativeTypeNum native = 0;
            dpiData* data = nullptr;
            check(api_.stmt_get_query_value(stmt, i + 1, &native, &data));
            row.push_back(to_value(native, *data, types[i]));
        }
        result.rows.push_back(std::move(row));
        if (limits.max_rows > 0 && result.rows.size() > limits.max_rows)
            throw row_limit_exceeded(limits);
        // The call timeout bounds each round trip; this bounds the whole fetch.
        if (limits.time.count() > 0 && std::chrono::steady_clock::now() > deadline)
            throw time_limit_exceeded(limits);
    }
    return result;
}

std::int64_t OracleSession::execute(std::string_view sql, const Binds& binds) {
    ensure_alive();
    auto stmt = prepare(sql);
    auto bound = bind_statement(stmt.get(), binds);
    run(stmt.get());
    std::uint64_t rows = 0;
    check(api_.stmt_get_row_count(stmt.get(), &rows));
    return static_cast<std::int64_t>(rows);
}

ProcedureDescription OracleSession::describe_procedure(std::string_view name) {
    const auto parts = split_procedure_name(name);
    const ResultSet rows = query(describe_query(), describe_binds(parts));
    std::vector<ArgumentRow> arguments;
    arguments.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        arguments.push_back(argument_row(rows, i));
    return build_description(name, arguments);
}

std::vector<Value> OracleSession::call_procedure(const ProcedureDescription& procedure,
                                                 const std::vector<Value>& arguments) {
    const auto& parameters = procedure.parameters;
    if (arguments.size() != parameters.size())
        throw DatabaseError(procedure.name + ": " + std::to_string(arguments.size()) +
                            " values given for " + std::to_string(parameters.size()) +
                            " parameters");
    ensure_alive();
    // A description this session made again after the procedure changed
    // replaces the caller's, as long as it still takes these arguments.
    const ProcedureDescription* current = &procedure;
    if (auto it = redescribed_.find(procedure.name);
        it != redescribed_.end() && it->second.parameters.size() == arguments.size())
        current = &it->second;
    try {
        return call_once(*current, arguments);
    } catch (const DatabaseError& e) {
        if (e.connection_lost() || !means_description_outdated(e.code()))
            throw;
        // Recompiled, changed, or its package's state discarded since it was
        // described. The failed block undid its own work: describe it again
        // and call once more.
        auto fresh = describe_procedure(procedure.name);
        if (fresh.parameters.size() != arguments.size())
            throw;
        current = &(redescribed_[procedure.name] = std::move(fresh));
    }
    return call_once(*current, arguments);
}

std::vector<Value> OracleSession::call_once(const ProcedureDescription& procedure,
                                            const std::vector<Value>& arguments) {
    const auto& parameters = procedure.parameters;
    auto stmt = prepare(call_block(procedure.name, parameters.size()));
    std::vector<Bound> bound;
    bound.reserve(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        bound.push_back(make_variable(parameter_bind(parameters[i], arguments[i])));
        check(api_.stmt_bind_by_pos(stmt.get(), static_cast<std::uint32_t>(i + 1),
                                    bound.back().var.get()));
    }
    run(stmt.get());

    std::vector<Value> result(arguments);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].direction == Direction::In)
            continue;
        const Bound& b = bound[i];
        result[i] = to_value(b.plan.native_type, *b.data, bind_type_info(b.plan));
    }
    return result;
}

void OracleSession::begin() {
    if (in_transaction_)
        throw DatabaseError("a transaction is already active");
    in_transaction_ = true;
}

void OracleSession::commit() {
    // The logical transaction id is kept by the client; reading it costs no
    // round trip. Empty when the database has no Transaction Guard.
    const char* id = nullptr;
    std::uint32_t id_length = 0;
    std::string ltxid;
    if (api_.conn_get_ltxid(conn_.get(), &id, &id_length) == DPI_SUCCESS && id)
        ltxid.assign(id, id_length);

    if (api_.conn_commit(conn_.get()) == DPI_SUCCESS) {
        in_transaction_ = false;
        return;
    }
    const DatabaseError error = last_error();
    if (!error.connection_lost())
        drop(error);
    // The link went during the commit: it may have committed or not, and
    // answering wrongly makes a client send its document again.
    const auto committed = ltxid.empty() ? std::nullopt : committed_on_lost_session(ltxid);
    if (committed == true) {
        in_transaction_ = false;
        return;
    }
    if (committed == false)
        drop(error);
    drop(DatabaseError("commit outcome unknown: " + std::string(error.what()), error.code(), true));
}

std::optional<bool> OracleSession::committed_on_lost_session(const std::string& ltxid) {
    // Asking also keeps the lost transaction from committing afterwards.
    static constexpr std::string_view kOutcome =
        "DECLARE COMMITTED BOOLEAN; COMPLETED BOOLEAN; BEGIN "
        "DBMS_APP_CONT.GET_LTXID_OUTCOME(:1, COMMITTED, COMPLETED); "
        ":2 := CASE WHEN COMMITTED THEN 1 ELSE 0 END; END;";
    try {
        conn_.reset();
        open();
        auto stmt = prepare(kOutcome);
        BindPlan id;
        id.oracle_type = DPI_ORACLE_TYPE_RAW;
        id.native_type = DPI_NATIVE_TYPE_BYTES;
        id.size = length_of(ltxid);
        id.is_null = false;
        id.bytes = ltxid;
        BindPlan answer;
        answer.oracle_type = DPI_ORACLE_TYPE_NUMBER;
        answer.native_type = DPI_NATIVE_TYPE_INT64;
        const Bound in = make_variable(std::move(id));
        const Bound out = make_variable(std::move(answer));
        check(api_.stmt_bind_by_pos(stmt.get(), 1, in.var.get()));
        check(api_.stmt_bind_by_pos(stmt.get(), 2, out.var.get()));
        std::uint32_t columns = 0;
        check(api_.stmt_execute(stmt.get(), DPI_MODE_EXEC_DEFAULT, &columns));
        if (out.data->isNull)
            return std::nullopt;
        return out.data->value.asInt64 == 1;
    } catch (const DatabaseError&) {
        // No new session, or no right to ask (EXECUTE on DBMS_APP_CONT).
        return std::nullopt;
    }
}

void OracleSession::rollback() {
    end_transaction(api_.conn_rollback(conn_.get()));
}

void OracleSession::end_transaction(int status) {
    if (status != DPI_SUCCESS) {
        // Whatever became of the transaction, this session must not carry
        // on: with the transaction flag cleared its next statement would
        // commit what was left of it. Ending the session rolls it back.
        drop(last_error());
    }
    in_transaction_ = false;
}

void OracleSession::drop(const DatabaseError& error) {
    lost_ = true;
    throw DatabaseError(error.what(), error.code(), true);
}

}  // namespace dero::db::oracle
