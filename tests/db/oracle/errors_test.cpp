/*
 * Checks how Oracle error details become a DatabaseError. to_database_error keeps the message,
 * minus trailing newlines, and the ORA number. It flags a lost connection by number, by DPI-
 * message or by SQL state. missing_client_message rewrites the client-not-found error into one
 * line of install advice.
 */
#include "db/oracle/errors.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dero::db::oracle {
namespace {

// Builds the info as ODPI-C would report it, with only code and message set and every other field
// zero.
dpiErrorInfo error_info(int code, const std::string& message) {
    dpiErrorInfo info{};
    info.code = code;
    info.message = message.data();
    info.messageLength = static_cast<uint32_t>(message.size());
    return info;
}

TEST(OracleErrors, KeepOraclesMessageAndCodeAndFlagLostSessions) {
    struct Case {
        int code;
        std::string message;
        std::string expected_text;
        int expected_code;
        bool lost;
    };
    // An empty expected text means the message comes back unchanged. Only trailing newlines are
    // trimmed, so the inner newline before the ORA-06512 stack stays. Codes 3113, 3114, 3135,
    // 1012, 28, 1092 and 603 mark the session lost, as do DPI-1010, DPI-1080 and DPI-1067. An
    // empty message reads "Oracle error 0".
    const Case cases[] = {
        {942, "ORA-00942: table or view does not exist\n",
         "ORA-00942: table or view does not exist", 942, false},
        {20001, "ORA-20001: negative\nORA-06512: at \"APP.P_X\", line 7\n",
         "ORA-20001: negative\nORA-06512: at \"APP.P_X\", line 7", 20001, false},
        {1, "ORA-00001: unique constraint (APP.PK_ITEM) violated", "", 1, false},
        {3113, "ORA-03113: end-of-file on communication channel", "", 3113, true},
        {3114, "ORA-03114: not connected to ORACLE", "", 3114, true},
        {3135, "ORA-03135: connection lost contact", "", 3135, true},
        {1012, "ORA-01012: not logged on", "", 1012, true},
        {28, "ORA-00028: your session has been killed", "", 28, true},
        {1092, "ORA-01092: ORACLE instance terminated. Disconnection forced", "", 1092, true},
        {603, "ORA-00603: ORACLE server session terminated by fatal error", "", 603, true},
        {1400, "ORA-01400: cannot insert NULL into (\"APP\".\"ITEM\".\"CD_ITEM\")", "", 1400,
         false},
        // DPI- errors carry no ORA number; theirs stays in the message.
        {0, "DPI-1010: not connected", "", 0, true},
        {0, "DPI-1080: connection was closed by ORA-3113", "", 0, true},
        {0, "DPI-1067: call timeout of 5000 ms exceeded with ORA-3156", "", 0, true},
        {0, "DPI-1043: invalid number", "", 0, false},
        {0, "", "Oracle error 0", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto e = to_database_error(error_info(c.code, c.message));
        // what() is the expected text, or the raw message when no expected text is given.
        EXPECT_EQ(e.what(), c.expected_text.empty() ? c.message : c.expected_text);
        EXPECT_EQ(e.code(), c.expected_code);
        EXPECT_EQ(e.connection_lost(), c.lost);
    }
}

TEST(OracleErrors, SqlStateOfADeadSessionMeansLostWhateverTheNumber) {
    struct Case {
        const char* state;
        bool lost;
    };
    // States 01002 and 08003 count as lost; HY000 and a missing state do not.
    const Case cases[] = {{"01002", true}, {"08003", true}, {"HY000", false}, {nullptr, false}};
    for (const auto& c : cases) {
        // An error ODPI-C worded itself, with no ORA number in its code. The
        // info points into the message, which must outlive it.
        const std::string message = "DPI-1999: a future wording of a dead session";
        auto info = error_info(0, message);
        info.sqlState = c.state;
        EXPECT_EQ(to_database_error(info).connection_lost(), c.lost) << (c.state ? c.state : "");
    }
}

TEST(OracleErrors, MissingClientMessageSaysWhatToInstallAndWhere) {
    const std::string dpi =
        "DPI-1047: Cannot locate a 64-bit Oracle Client library: \"libclntsh.so: cannot open "
        "shared object file: No such file or directory\". See "
        "https://oracle.github.io/odpi/doc/installation.html#linux for help";
    // The loader's quoted reason is carried into the advice, along with where to install the
    // library and how to make the loader find it.
    auto text = missing_client_message(dpi);
    for (const char* part : {"Oracle Instant Client", "LD_LIBRARY_PATH", "ldconfig",
                             "libclntsh.so: cannot open shared object file"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " missing from: " << text;
    // The trailing help link of the DPI message is dropped.
    EXPECT_EQ(text.find("See https"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line: " << text;

    // A message without the loader's quoted reason is kept whole.
    auto other =
        missing_client_message("DPI-1072: the Oracle Client library version is unsupported");
    EXPECT_NE(other.find("DPI-1072: the Oracle Client library version is unsupported"),
              std::string::npos);
}

}  // namespace
}  // namespace dero::db::oracle
