#pragma once

#include <dpi.h>

#include <memory>

#include "db/oracle/dpi_api.hpp"

namespace dero::db::oracle {

// Owning references to ODPI-C handles: each releases its reference through
// the session's call table when it goes away.
struct ConnRelease {
    const DpiApi* api = nullptr;
    void operator()(dpiConn* c) const { api->conn_release(c); }
};
struct StmtRelease {
    const DpiApi* api = nullptr;
    void operator()(dpiStmt* s) const { api->stmt_release(s); }
};
struct VarRelease {
    const DpiApi* api = nullptr;
    void operator()(dpiVar* v) const { api->var_release(v); }
};

using ConnHandle = std::unique_ptr<dpiConn, ConnRelease>;
using StmtHandle = std::unique_ptr<dpiStmt, StmtRelease>;
using VarHandle = std::unique_ptr<dpiVar, VarRelease>;

}  // namespace dero::db::oracle
