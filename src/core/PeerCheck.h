#pragma once

#include <sys/types.h>

#include <optional>

// The socket may live in the shared temporary folder, where another local
// account could listen first and receive the user's password. A listener is
// trusted only when it runs as root or as this user.
namespace PeerCheck {

// Reads the user id of the process at the other end of a connected socket.
using Lookup = std::optional<uid_t> (*)(int fd);

// True when the peer of fd runs as root or as this process's user.
bool trusted(int fd);

// Substitutes the lookup (tests); nullptr restores the kernel's credentials.
void setLookup(Lookup lookup);

}  // namespace PeerCheck
