#include "db/oracle/errors.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace dero::db::oracle {

namespace {

// ORA- numbers after which the session cannot be used any more (the ones
// the Oracle client itself treats as a dead session, and the shutdown ones).
constexpr std::array<int, 31> kLostSessionCodes = {
    22,     // invalid session ID
    28,     // session killed
    31,     // session marked for kill
    45,     // session terminated by the administrator
    603,    // server session terminated by fatal error
    609,    // could not attach to incoming connection
    1012,   // not logged on
    1033,   // initialisation or shutdown in progress
    1034,   // Oracle not available
    1041,   // internal error, hostdef extension does not exist
    1043,   // user side memory corruption
    1089,   // immediate shutdown in progress
    1092,   // instance terminated, disconnection forced
    2396,   // maximum idle time exceeded
    3111,   // break received on communication channel
    3113,   // end-of-file on communication channel
    3114,   // not connected to Oracle
    3122,   // attempt to close the server side window on the user side
    3135,   // connection lost contact
    12152,  // unable to send break message
    12153,  // not connected
    12537,  // connection closed
    12541,  // no listener
    12543,  // destination host unreachable
    12547,  // lost contact
    12570,  // packet reader failure
    12571,  // packet writer failure
    12583,  // no reader
    27146,  // post/wait initialisation failed
    28511,  // lost RPC connection
    25408,  // can not safely replay call
};

// DPI- numbers that mean the same: not connected, closed by ORA-3113/3114,
// and a call timeout (the network stopped answering; the session is not
// trusted after it).
constexpr std::array<int, 3> kLostSessionDpiCodes = {1010, 1067, 1080};

// The number after a "DPI-" prefix at the start of the message, or -1.
int dpi_number(std::string_view message) {
    constexpr std::string_view prefix = "DPI-";
    if (message.substr(0, prefix.size()) != prefix)
        return -1;
    int number = -1;
    auto first = message.data() + prefix.size();
    auto [p, ec] = std::from_chars(first, message.data() + message.size(), number);
    return ec == std::errc() && p != first ? number : -1;
}

}  // namespace

bool means_connection_lost(int code, std::string_view message, std::string_view sql_state) {
    // ODPI-C reports a session it found dead as "01002" (and connection
    // failures in class 08), whatever the error's number.
    if (sql_state == "01002" || sql_state.substr(0, 2) == "08")
        return true;
    if (code > 0 && std::find(kLostSessionCodes.begin(), kLostSessionCodes.end(), code) !=
                        kLostSessionCodes.end())
        return true;
    int dpi = dpi_number(message);
    return dpi > 0 && std::find(kLostSessionDpiCodes.begin(), kLostSessionDpiCodes.end(), dpi) !=
                          kLostSessionDpiCodes.end();
}

bool means_description_outdated(int code) {
    switch (code) {
        case 4061:  // existing state has been invalidated
        case 4062:  // timestamp or signature has been changed
        case 4065:  // not executed, altered or dropped stored procedure
        case 4068:  // existing state of packages has been discarded
        case 6508:  // could not find program unit being called
        case 6550:  // compilation error of the call, PLS-00306 among them
            return true;
        default:
            return false;
    }
}

DatabaseError to_database_error(const dpiErrorInfo& info) {
    std::string message = info.message ? std::string(info.message, info.messageLength) : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '\0'))
        message.pop_back();
    if (message.empty())
        message = "Oracle error " + std::to_string(info.code);
    int code = info.code > 0 ? info.code : 0;
    const std::string_view state = info.sqlState ? std::string_view(info.sqlState) : "";
    return DatabaseError(message, code, means_connection_lost(code, message, state));
}

std::string missing_client_message(std::string_view loader_message) {
    // DPI-1047 quotes the loader's own reason; keep just that part when present.
    std::string_view reason = loader_message;
    auto open = loader_message.find('"');
    auto close = loader_message.rfind('"');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open + 1)
        reason = loader_message.substr(open + 1, close - open - 1);
    std::string text =
        "Oracle client library not available: install Oracle Instant Client (64-bit, Basic or "
        "Basic Light package, with libaio) and make its folder known to the dynamic loader, "
        "either through LD_LIBRARY_PATH in the server's environment or with a file naming the "
        "folder in /etc/ld.so.conf.d followed by ldconfig";
    if (!reason.empty()) {
        text += " (";
        text += reason;
        text += ")";
    }
    return text;
}

}  // namespace dero::db::oracle
