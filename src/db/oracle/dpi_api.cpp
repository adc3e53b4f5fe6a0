/*
 * Fills the production call table once, on first use, with ODPI-C's own functions and with this
 * namespace's context(), which sets up the shared process context.
 */
#include "db/oracle/dpi_api.hpp"

#include "db/oracle/context.hpp"

namespace dero::db::oracle {

const DpiApi& real_dpi() {
    // The aggregate initialisation follows DpiApi's member order, so each entry must stay in the
    // position of its field.
    static const DpiApi api{
        context,
        dpiContext_getError,
        dpiContext_initCommonCreateParams,
        dpiContext_initConnCreateParams,
        dpiConn_create,
        dpiConn_release,
        dpiConn_commit,
        dpiConn_rollback,
        dpiConn_ping,
        dpiConn_getLTXID,
        dpiConn_getCallTimeout,
        dpiConn_setCallTimeout,
        dpiConn_prepareStmt,
        dpiConn_newVar,
        dpiVar_setFromBytes,
        dpiVar_release,
        dpiStmt_getBindCount,
        dpiStmt_getBindNames,
        dpiStmt_bindByPos,
        dpiStmt_bindByName,
        dpiStmt_getInfo,
        dpiStmt_execute,
        dpiStmt_setFetchArraySize,
        dpiStmt_getQueryInfo,
        dpiStmt_defineValue,
        dpiStmt_fetch,
        dpiStmt_getQueryValue,
        dpiStmt_getRowCount,
        dpiStmt_release,
    };
    return api;
}

}  // namespace dero::db::oracle
