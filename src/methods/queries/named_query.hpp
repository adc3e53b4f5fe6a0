#pragma once

// What the entries of the named query catalogue build: a statement of fixed
// pieces whose values are all bound, under names that client SQL can never
// use (a bind marker in client SQL is refused before anything runs).

#include <span>
#include <string>
#include <string_view>

#include "db/binds.hpp"
#include "server/session/server_module.hpp"

namespace dero::methods::queries {

using server::session::ServerModule;

// The values of a call, "NULL" already emptied.
struct QueryArguments {
    std::string operador;
    std::string info1;  // vOutrasInformacoes
    std::string info2;  // vOutrasInformacoes2
    std::string info3;  // vOutrasInformacoes3
};

class Statement {
  public:
    explicit Statement(bool client_sql_allowed = true) : client_sql_allowed_(client_sql_allowed) {}

    // A fixed piece of text.
    Statement& operator<<(std::string_view piece) {
        sql_ += piece;
        return *this;
    }
    // A value, bound where the statement compares it as a quoted text.
    Statement& value(std::string_view text);
    // Client SQL, taken as it is. Throws dero::Error when client SQL is
    // turned off (NotAvailable) or the text holds a bind marker (BadArgument).
    Statement& client_sql(std::string_view sql);

    const std::string& sql() const { return sql_; }
    const db::Binds& binds() const { return binds_; }

  private:
    bool client_sql_allowed_;
    std::string sql_;
    db::Binds binds_;
};

// One entry: builds its statement from the call's values. It may throw a
// dero::Error (BadArgument) for a value it cannot use.
using Builder = void (*)(ServerModule&, const QueryArguments&, Statement&);

struct Entry {
    std::string_view name;
    Builder build;
};

// The entries, one group per file.
std::span<const Entry> short_entries();

// Whether client SQL holds a bind marker (":name" or ":1" outside quotes,
// quoted names and comments).
bool holds_bind_marker(std::string_view sql);

}  // namespace dero::methods::queries
