#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace dero {
namespace {

using test::run_dero;

// `install` with DERO_SYSTEMD_DIR writes the unit there and enables nothing,
// so the unit's text can be checked without root.
TEST(InstallCommand, WritesANotifyUnitWithAStartLimitAndSaysHowToReadItsState) {
    test::TempDir units;
    test::TempDir work;
    auto result = run_dero({"install", "--dir", work.path().string()},
                           {{"DERO_SYSTEMD_DIR", units.path().string()}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string unit = units.read("SyncService.service");
    for (const std::string& line : std::initializer_list<std::string>{
             "[Unit]\nDescription=DERO - QUIRA Mobile\n", "\nStartLimitIntervalSec=300\n",
             "\nStartLimitBurst=5\n\n[Service]\nType=notify\nNotifyAccess=main\n",
             " serve --dir \"" + work.path().string(), "\nRestart=on-failure\n",
             "\n[Install]\nWantedBy=multi-user.target\n"}) {
        EXPECT_NE(unit.find(line), std::string::npos) << line << "\nin\n" << unit;
    }
    EXPECT_EQ(unit.find("Type=simple"), std::string::npos);
    // The start limit belongs to [Unit]: systemd ignores it in [Service].
    EXPECT_LT(unit.find("StartLimitBurst="), unit.find("[Service]"));
    EXPECT_NE(result.out.find("systemctl status SyncService"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("journalctl -u SyncService"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace dero
