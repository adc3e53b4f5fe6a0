#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace dero::service {

inline constexpr std::string_view kServiceName = "SyncService";
inline constexpr std::string_view kDisplayName = "DERO Mobile";
inline constexpr std::string_view kDescription = "DERO - QUIRA Mobile";

// Where units are written: /etc/systemd/system, or DERO_SYSTEMD_DIR.
std::filesystem::path unit_folder();

// At most this many starts in this many seconds; then the unit stays failed
// until an operator starts it again.
inline constexpr int kStartLimitBurst = 5;
inline constexpr int kStartLimitIntervalSeconds = 300;

// The unit file's text: runs `<executable> serve --dir <folder>` as a notify
// service (ready once it serves), restarts on failure within the start
// limit, starts with the system.
std::string unit_text(const std::filesystem::path& executable,
                      const std::filesystem::path& working_folder);

// Writes the unit and enables it (systemctl daemon-reload, enable). Needs
// root; returns the exit status and says what happened on `out`/`err`.
int install_unit(const std::filesystem::path& working_folder, std::ostream& out, std::ostream& err);
// Stops, disables and removes the unit.
int uninstall_unit(std::ostream& out, std::ostream& err);

}  // namespace dero::service
