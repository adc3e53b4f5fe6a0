#pragma once

#include <filesystem>

namespace dero::service {

// `dero-mobile serve`: the start-up sequence (configuration, port, transports,
// database check with its reconnect question or bounded retries), then
// serving until SIGTERM or SIGINT, then a graceful stop. Returns the process
// exit status: 0 after a stop, 2 for an unusable configuration, 3 when the
// database could not be reached, 1 when calls were still running after the
// stop's grace period.
int serve(const std::filesystem::path& working_folder);

}  // namespace dero::service
