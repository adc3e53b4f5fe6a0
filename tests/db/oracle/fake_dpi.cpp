/*
 * Implements the fake client. The constructor fills a DpiApi table with lambdas that capture
 * nothing and reach the one live FakeDpi through a file-level pointer, so only one fake may exist
 * at a time. Connections and bind variables live in deques on the fake, and their addresses serve
 * as the opaque handles; statements are heap objects freed by stmt_release. Connect, release,
 * commit, rollback, ping, timeout and execute go through record, which logs the call and may fire
 * a queued failure whose error context_get_error then returns. Queries are answered from answers
 * by SQL prefix.
 */
#include "fake_dpi.hpp"

#include <stdexcept>

namespace dero::test {

namespace {

FakeDpi* current = nullptr;

FakeDpi::Conn* conn_of(dpiConn* c) {
    return reinterpret_cast<FakeDpi::Conn*>(c);
}
FakeDpi::Stmt* stmt_of(dpiStmt* s) {
    return reinterpret_cast<FakeDpi::Stmt*>(s);
}
int status(bool ok) {
    return ok ? DPI_SUCCESS : DPI_FAILURE;
}

}  // namespace

FakeDpi::FakeDpi() {
    // A second fake would take over the first one's calls through current, so construction is
    // refused while one exists.
    if (current)
        throw std::logic_error("one FakeDpi at a time");
    current = this;
    api_.context = [](const std::filesystem::path&) {
        return reinterpret_cast<dpiContext*>(current);
    };
    // Hands back the error the last failing record stored; its message points into error_text.
    api_.context_get_error = [](const dpiContext*, dpiErrorInfo* info) { *info = current->error; };
    api_.init_common_create_params = [](const dpiContext*, dpiCommonCreateParams* p) {
        *p = dpiCommonCreateParams{};
        return DPI_SUCCESS;
    };
    api_.init_conn_create_params = [](const dpiContext*, dpiConnCreateParams* p) {
        *p = dpiConnCreateParams{};
        return DPI_SUCCESS;
    };
    api_.conn_create = [](const dpiContext*, const char*, uint32_t, const char*, uint32_t,
                          const char* connect, uint32_t length, const dpiCommonCreateParams*,
                          dpiConnCreateParams*, dpiConn** conn) {
        // Ids start at 1 and count every connect attempt, failed ones included. The deque keeps
        // each Conn at a fixed address as more are added, so earlier handles stay valid.
        auto& c = current->conns.emplace_back(Conn{++current->connections_made});
        // When a failure is queued for "connect", the Conn stays in conns but no handle is
        // returned.
        if (!current->record(&c, "connect " + std::string(connect, length)))
            return DPI_FAILURE;
        *conn = reinterpret_cast<dpiConn*>(&c);
        return DPI_SUCCESS;
    };
    api_.conn_release = [](dpiConn* c) { return status(current->record(conn_of(c), "release")); };
    api_.conn_commit = [](dpiConn* c) { return status(current->record(conn_of(c), "commit")); };
    api_.conn_rollback = [](dpiConn* c) { return status(current->record(conn_of(c), "rollback")); };
    api_.conn_ping = [](dpiConn* c) {
        return status(
            current->record(conn_of(c), "ping timeout=" + std::to_string(conn_of(c)->timeout)));
    };
    api_.conn_get_call_timeout = [](dpiConn* c, uint32_t* value) {
        *value = conn_of(c)->timeout;
        return DPI_SUCCESS;
    };
    api_.conn_set_call_timeout = [](dpiConn* c, uint32_t value) {
        conn_of(c)->timeout = value;
        return status(current->record(conn_of(c), "timeout=" + std::to_string(value)));
    };
    api_.conn_prepare_stmt = [](dpiConn* c, int, const char* sql, uint32_t length, const char*,
                                uint32_t, dpiStmt** stmt) {
        // Every answer whose sql is a prefix of the statement is checked and the last match wins.
        // A statement with no match has no answer, so it reports no columns and fetches no rows.
        auto* s = new Stmt{conn_of(c), {}, std::string(sql, length)};
        for (const auto& answer : current->answers)
            if (s->sql.compare(0, answer.sql.size(), answer.sql) == 0)
                s->answer = &answer;
        *stmt = reinterpret_cast<dpiStmt*>(s);
        return DPI_SUCCESS;
    };
    api_.stmt_release = [](dpiStmt* s) {
        delete stmt_of(s);
        return DPI_SUCCESS;
    };
    api_.conn_get_ltxid = [](dpiConn*, const char** value, uint32_t* length) {
        *value = current->ltxid.empty() ? nullptr : current->ltxid.data();
        *length = static_cast<uint32_t>(current->ltxid.size());
        return DPI_SUCCESS;
    };
    api_.conn_new_var = [](dpiConn*, dpiOracleTypeNum, dpiNativeTypeNum, uint32_t, uint32_t, int,
                           int, dpiObjectType*, dpiVar** var, dpiData** data) {
        // Each variable is a deque element whose data field is handed out as the dpiData the
        // caller fills; var_set_from_bytes stores text in bytes instead.
        auto& v = current->vars.emplace_back();
        *var = reinterpret_cast<dpiVar*>(&v);
        *data = &v.data;
        return DPI_SUCCESS;
    };
    api_.var_set_from_bytes = [](dpiVar* var, uint32_t, const char* value, uint32_t length) {
        reinterpret_cast<Var*>(var)->bytes.assign(value, length);
        return DPI_SUCCESS;
    };
    api_.var_release = [](dpiVar*) { return DPI_SUCCESS; };
    api_.stmt_get_bind_count = [](dpiStmt*, uint32_t* count) {
        *count = 0;
        return DPI_SUCCESS;
    };
    api_.stmt_get_bind_names = [](dpiStmt*, uint32_t* count, const char**, uint32_t*) {
        *count = 0;
        return DPI_SUCCESS;
    };
    api_.stmt_bind_by_pos = [](dpiStmt* s, uint32_t position, dpiVar* var) {
        // Positions are 1-based, and the bind list grows to the highest position seen.
        auto& binds = stmt_of(s)->binds;
        if (binds.size() < position)
            binds.resize(position);
        binds[position - 1] = reinterpret_cast<Var*>(var);
        return DPI_SUCCESS;
    };
    api_.stmt_bind_by_name = [](dpiStmt*, const char*, uint32_t, dpiVar*) { return DPI_FAILURE; };
    api_.stmt_get_info = [](dpiStmt* s, dpiStmtInfo* info) {
        *info = dpiStmtInfo{};
        const std::string& sql = stmt_of(s)->sql;
        // Statement kind is judged from the leading keyword only: SELECT is a query, BEGIN is
        // PL/SQL, and anything else except ALTER or SET counts as DML.
        info->isQuery = sql.compare(0, 6, "SELECT") == 0;
        info->isPLSQL = sql.compare(0, 5, "BEGIN") == 0;
        info->isDML = !info->isQuery && !info->isPLSQL && sql.compare(0, 5, "ALTER") != 0 &&
                      sql.compare(0, 3, "SET") != 0;
        return DPI_SUCCESS;
    };
    api_.stmt_execute = [](dpiStmt* s, dpiExecMode mode, uint32_t* columns) {
        auto* stmt = stmt_of(s);
        *columns = stmt->answer ? static_cast<uint32_t>(stmt->answer->columns.size()) : 0;
        // A statement naming GET_LTXID_OUTCOME logs the first bind's bytes and writes
        // ltxid_committed into the second bind as a non-null integer, with no exec entry.
        if (stmt->sql.find("GET_LTXID_OUTCOME") != std::string::npos) {
            if (!current->record(stmt->conn, "outcome " + stmt->binds.at(0)->bytes))
                return DPI_FAILURE;
            stmt->binds.at(1)->data.isNull = 0;
            stmt->binds.at(1)->data.value.asInt64 = current->ltxid_committed;
            return DPI_SUCCESS;
        }
        std::string entry = "exec " + stmt->sql;
        // The mark lets a test tell an execute that commits on success from a separate commit
        // call.
        if (mode & DPI_MODE_EXEC_COMMIT_ON_SUCCESS)
            entry += " +commit";
        return status(current->record(stmt->conn, entry));
    };
    api_.stmt_set_fetch_array_size = [](dpiStmt* s, uint32_t size) {
        stmt_of(s)->fetch_array_size = size;
        return DPI_SUCCESS;
    };
    api_.stmt_get_query_info = [](dpiStmt* s, uint32_t position, dpiQueryInfo* info) {
        *info = dpiQueryInfo{};
        const std::string& name = stmt_of(s)->answer->columns.at(position - 1);
        info->name = name.data();
        info->nameLength = static_cast<uint32_t>(name.size());
        info->typeInfo.oracleTypeNum = DPI_ORACLE_TYPE_VARCHAR;
        info->typeInfo.defaultNativeTypeNum = DPI_NATIVE_TYPE_BYTES;
        return DPI_SUCCESS;
    };
    api_.stmt_define_value = [](dpiStmt*, uint32_t, dpiOracleTypeNum, dpiNativeTypeNum, uint32_t,
                                int, dpiObjectType*) { return DPI_SUCCESS; };
    api_.stmt_fetch = [](dpiStmt* s, int* found, uint32_t* row) {
        auto* stmt = stmt_of(s);
        *found = stmt->answer && stmt->next_row < stmt->answer->rows.size();
        if (*found)
            ++stmt->next_row;
        *row = 0;
        return DPI_SUCCESS;
    };
    api_.stmt_get_query_value = [](dpiStmt* s, uint32_t position, dpiNativeTypeNum* native,
                                   dpiData** data) {
        auto* stmt = stmt_of(s);
        const std::string& value = stmt->answer->rows.at(stmt->next_row - 1).at(position - 1);
        *native = DPI_NATIVE_TYPE_BYTES;
        stmt->data = dpiData{};
        // An empty string comes back as NULL. The bytes point into the Answer, which must outlive
        // the fetch.
        stmt->data.isNull = value.empty();
        stmt->data.value.asBytes.ptr = const_cast<char*>(value.data());
        stmt->data.value.asBytes.length = static_cast<uint32_t>(value.size());
        *data = &stmt->data;
        return DPI_SUCCESS;
    };
    api_.stmt_get_row_count = [](dpiStmt*, uint64_t* count) {
        *count = 1;
        return DPI_SUCCESS;
    };
}

FakeDpi::~FakeDpi() {
    current = nullptr;
}

bool FakeDpi::record(const Conn* conn, const std::string& entry) {
    // The call is logged before failures are checked, so a failed call still appears in the log.
    log.push_back("c" + std::to_string(conn->id) + " " + entry);
    for (auto& f : failures) {
        // The first queued failure whose op prefixes the entry and still has times left fires. It
        // uses up one time and leaves its error for context_get_error.
        if (f.times > 0 && entry.compare(0, f.op.size(), f.op) == 0) {
            --f.times;
            error_text = f.message;
            error = dpiErrorInfo{};
            error.code = f.code;
            error.message = error_text.data();
            error.messageLength = static_cast<uint32_t>(error_text.size());
            return false;
        }
    }
    return true;
}

std::vector<std::string> FakeDpi::calls(int id, const std::string& prefix) const {
    const std::string head = "c" + std::to_string(id) + " " + prefix;
    std::vector<std::string> out;
    for (const auto& entry : log)
        if (entry.compare(0, head.size(), head) == 0)
            out.push_back(entry.substr(std::to_string(id).size() + 2));
    return out;
}

}  // namespace dero::test
