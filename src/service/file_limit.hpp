#pragma once

// The process's limit of open files. Every connection, database connection
// and log or picture file takes a descriptor; a service manager or a shell
// often starts a process with a soft limit (1024) far below the hard one.

#include <cstddef>
#include <cstdint>

namespace dero::service {

// Raises the soft limit of open files to the hard limit and returns the soft
// limit in effect afterwards.
std::uint64_t raise_open_file_limit();

// How many client connections a limit of `open_files` leaves room for: half
// of what remains after the process's own files, the other half being kept
// for the database connections of the sessions and the files calls open.
std::size_t connections_within(std::uint64_t open_files);

}  // namespace dero::service
