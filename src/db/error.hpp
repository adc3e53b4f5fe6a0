#pragma once

#include <string>

#include "errors/error_kind.hpp"

namespace dero::db {

// Every failure raised by a database driver: a statement the database refused,
// a lost or impossible connection, a translation the embedded engine cannot do.
// `code` is the driver's error number (ORA- number, SQLite result code, 0 when
// none); `connection_lost` tells the connection to reconnect on its next use.
class DatabaseError : public Error {
  public:
    explicit DatabaseError(const std::string& message, int code = 0, bool connection_lost = false)
        : Error(ErrorKind::Database, message), code_(code), connection_lost_(connection_lost) {}

    int code() const { return code_; }
    bool connection_lost() const { return connection_lost_; }

  private:
    int code_;
    bool connection_lost_;
};

}  // namespace dero::db
