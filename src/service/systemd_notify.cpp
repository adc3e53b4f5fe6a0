#include "service/systemd_notify.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace dero::service {

bool notify_systemd(std::string_view state) noexcept {
    const char* address = std::getenv("NOTIFY_SOCKET");
    if (!address || !*address)
        return false;
    const std::string_view name(address);
    // Only file paths and abstract names are socket addresses (an address
    // such as "vsock:..." belongs to a virtual machine's manager).
    if (name.front() != '/' && name.front() != '@')
        return false;

    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    if (name.size() > sizeof(to.sun_path) - (name.front() == '/' ? 1 : 0))
        return false;
    std::memcpy(to.sun_path, name.data(), name.size());
    if (name.front() == '@')
        to.sun_path[0] = '\0';  // abstract namespace: the name is not NUL-terminated
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() +
                                               (name.front() == '/' ? 1 : 0));

    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ssize_t sent;
    do {
        sent = ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&to), length);
    } while (sent < 0 && errno == EINTR);
    ::close(fd);
    return sent == static_cast<ssize_t>(state.size());
}

}  // namespace dero::service
