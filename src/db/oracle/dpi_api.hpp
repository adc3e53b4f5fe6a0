#pragma once

#include <dpi.h>

#include <filesystem>

namespace dero::db::oracle {

// The ODPI-C calls a session makes, gathered in one table so that tests can
// stand in for the Oracle client (there is no database on a build machine).
// The production table, real_dpi(), points at ODPI-C itself.
struct DpiApi {
    // The process's context (see context.hpp).
    dpiContext* (*context)(const std::filesystem::path& config_folder);
    decltype(&dpiContext_getError) context_get_error;
    decltype(&dpiContext_initCommonCreateParams) init_common_create_params;
    decltype(&dpiContext_initConnCreateParams) init_conn_create_params;
    decltype(&dpiConn_create) conn_create;
    decltype(&dpiConn_release) conn_release;
    decltype(&dpiConn_commit) conn_commit;
    decltype(&dpiConn_rollback) conn_rollback;
    decltype(&dpiConn_ping) conn_ping;
    decltype(&dpiConn_getLTXID) conn_get_ltxid;
    decltype(&dpiConn_getCallTimeout) conn_get_call_timeout;
    decltype(&dpiConn_setCallTimeout) conn_set_call_timeout;
    decltype(&dpiConn_prepareStmt) conn_prepare_stmt;
    decltype(&dpiConn_newVar) conn_new_var;
    decltype(&dpiVar_setFromBytes) var_set_from_bytes;
    decltype(&dpiVar_release) var_release;
    decltype(&dpiStmt_getBindCount) stmt_get_bind_count;
    decltype(&dpiStmt_getBindNames) stmt_get_bind_names;
    decltype(&dpiStmt_bindByPos) stmt_bind_by_pos;
    decltype(&dpiStmt_bindByName) stmt_bind_by_name;
    decltype(&dpiStmt_getInfo) stmt_get_info;
    decltype(&dpiStmt_execute) stmt_execute;
    decltype(&dpiStmt_setFetchArraySize) stmt_set_fetch_array_size;
    decltype(&dpiStmt_getQueryInfo) stmt_get_query_info;
    decltype(&dpiStmt_defineValue) stmt_define_value;
    decltype(&dpiStmt_fetch) stmt_fetch;
    decltype(&dpiStmt_getQueryValue) stmt_get_query_value;
    decltype(&dpiStmt_getRowCount) stmt_get_row_count;
    decltype(&dpiStmt_release) stmt_release;
};

const DpiApi& real_dpi();

}  // namespace dero::db::oracle
