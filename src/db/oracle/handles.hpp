#pragma once

#include <dpi.h>

#include <memory>

namespace dero::db::oracle {

// Owning references to ODPI-C handles: each releases its reference when it
// goes away.
struct ConnRelease {
    void operator()(dpiConn* c) const { dpiConn_release(c); }
};
struct StmtRelease {
    void operator()(dpiStmt* s) const { dpiStmt_release(s); }
};
struct VarRelease {
    void operator()(dpiVar* v) const { dpiVar_release(v); }
};

using ConnHandle = std::unique_ptr<dpiConn, ConnRelease>;
using StmtHandle = std::unique_ptr<dpiStmt, StmtRelease>;
using VarHandle = std::unique_ptr<dpiVar, VarRelease>;

}  // namespace dero::db::oracle
