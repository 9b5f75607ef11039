/*
 * Decides whether the process behind a connected socket may be talked to: its user id comes from
 * the kernel, or from a replacement lookup held in an atomic pointer, and only root and the
 * process's own real user pass.
 */
#include "core/PeerCheck.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace PeerCheck {

namespace {

std::optional<uid_t> kernelLookup(int fd) {
#if defined(SO_PEERCRED)
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
  if (size != sizeof credentials) return std::nullopt;
  return credentials.uid;
#else
  uid_t uid = 0;
  gid_t gid = 0;
  if (getpeereid(fd, &uid, &gid) != 0) return std::nullopt;
  return uid;
#endif
}

std::atomic<Lookup> substitute{nullptr};

}  // namespace

bool trusted(int fd) {
  const Lookup lookup = substitute.load();
  // An id that could not be read leaves this empty, and the peer is then refused.
  const std::optional<uid_t> peer = lookup ? lookup(fd) : kernelLookup(fd);
  return peer && (*peer == 0 || *peer == getuid());
}

void setLookup(Lookup lookup) {
  substitute.store(lookup);
}

}  // namespace PeerCheck
