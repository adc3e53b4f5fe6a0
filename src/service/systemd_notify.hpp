#pragma once

// Telling systemd how the service is doing (the sd_notify protocol).
//
// A unit of Type=notify gives the service the address of a datagram socket in
// NOTIFY_SOCKET: a file path, or an abstract socket name written with a
// leading '@'. The service sends newline-separated assignments such as
// "READY=1" (start-up finished, clients are served) or "STOPPING=1" (the
// graceful stop began). Outside systemd the variable is unset and nothing is
// sent. The protocol is small enough not to need libsystemd.

#include <string_view>

namespace dero::service {

// Sends `state` to the socket NOTIFY_SOCKET names. Returns false when the
// variable is unset or empty, or the message could not be sent; never throws.
bool notify_systemd(std::string_view state) noexcept;

}  // namespace dero::service
