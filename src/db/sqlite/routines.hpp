#pragma once

// Stored functions and procedures of the embedded engine: the suite's own
// routines (F_xxx, PCK_X.F_Y, P_xxx, PCK_X.P_Y), written in C++ and
// registered here before connections open (the demo schema does so at
// start-up). Functions are callable inside statements; procedures are
// described and called by position through db::Session.
//
// Both run inside the caller's session and transaction: the session given to
// the body runs statements in the engine's dialect.

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "db/procedure.hpp"
#include "db/session.hpp"
#include "db/sqlite/translator.hpp"

namespace dero::db::sqlite {

struct FunctionDefinition {
    // name, parameter names (for named arguments), result type; sqlite_name
    // may be left empty and is then derived from the name.
    FunctionSignature signature;
    // How each argument is read, by position: Type::DateTime turns the stored
    // Julian day into a DateTime; anything else (or a missing entry) takes the
    // value as stored.
    std::vector<Type> parameter_types;
    // Arguments as given (missing trailing ones are absent). The result is
    // stored as the signature's result type; an empty text is NULL.
    std::function<Value(Session& session, const std::vector<Value>& arguments)> body;
    // The same arguments give the same result throughout one statement (a
    // lookup in tables the statement does not change qualifies; drawing a
    // sequence or writing does not). SQLite may then evaluate a call with
    // constant arguments once per statement and compare it with an index.
    bool deterministic = false;
};

struct ProcedureDefinition {
    // Name (upper case, "P_X" or "PCK_X.P_Y") and parameters by position from 0.
    ProcedureDescription description;
    // `values` holds one value per parameter (IN and IN OUT as given, OUT
    // NULL); the body sets OUT and IN OUT positions. A thrown DatabaseError
    // undoes what the body wrote and reaches the caller.
    std::function<void(Session& session, std::vector<Value>& values)> body;
};

class Routines {
  public:
    // Registering a name again replaces the earlier definition.
    void add_function(FunctionDefinition definition);
    void add_procedure(ProcedureDefinition definition);

    // Lookups by upper-case name; nullptr when unknown. The pointers stay
    // valid for the registry's life.
    const FunctionDefinition* function(std::string_view name) const;
    const ProcedureDefinition* procedure(std::string_view name) const;
    std::vector<const FunctionDefinition*> functions() const;

    // Grows with every registration, so sessions can pick up new routines.
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

  private:
    mutable std::shared_mutex mutex_;
    std::deque<FunctionDefinition> function_store_;
    std::deque<ProcedureDefinition> procedure_store_;
    std::map<std::string, const FunctionDefinition*, std::less<>> functions_;
    std::map<std::string, const ProcedureDefinition*, std::less<>> procedures_;
    std::atomic<std::uint64_t> generation_{0};
};

// The process's registry, the default of every driver.
std::shared_ptr<Routines> shared_routines();

// "PCK_X.F_Y" -> "dero_fn_pck_x_f_y".
std::string default_sqlite_name(std::string_view function_name);

}  // namespace dero::db::sqlite
