#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace dero::db::oracle {

// How the driver guards against a network that stops answering.
struct OracleSettings {
    // Upper bound on every round trip to the database (statements, commit,
    // rollback, logoff); 0 for none. A call that takes longer fails and its
    // session is dropped.
    std::chrono::milliseconds call_timeout{std::chrono::minutes(2)};
    // A session unused for longer than this is pinged before its next call,
    // with ping_timeout as the call timeout.
    std::chrono::milliseconds ping_after_idle{std::chrono::minutes(1)};
    std::chrono::milliseconds ping_timeout{std::chrono::seconds(5)};
    // Minutes between the client's probes of an idle connection (the
    // network's EXPIRE_TIME); 0 for none.
    int expire_time_minutes = 1;
};

// The defaults, changed by the environment: DERO_ORACLE_CALL_TIMEOUT and
// DERO_ORACLE_PING_AFTER_IDLE (seconds, whole numbers; 0 turns the call
// timeout off, and pings every idle session). Values that are not whole
// numbers are ignored.
OracleSettings settings_from_environment();

// `connect` with dead-link detection asked for: an Easy Connect string gets
// "expire_time" as an option, a connect descriptor an EXPIRE_TIME entry. A
// TNS alias is returned as it is (its entry or sqlnet.ora's SQLNET.EXPIRE_TIME
// decides), and so is a string that already names an expire time.
std::string with_expire_time(std::string_view connect, int minutes);

}  // namespace dero::db::oracle
