// The yardstick of the at-rest figures: the client's poll and nothing else.
// Once a second it asks the core for its status over a fresh connection, for
// the traffic counters while the tunnel runs, and on every second tick for
// the node list; each answer is read to its end and dropped. Blocking calls
// on one thread, no event loop: what the poll itself costs the machine.
//
//   yarvo_bench_bare_poll SOCKET [SECONDS]
//
// Runs SECONDS (default: until killed) and then prints its own CPU time.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// One exchange as the client makes it; the whole answer, or "" on failure.
std::string exchange(const char* socketPath, const char* path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath, sizeof(address.sun_path) - 1);
  std::string answer;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
    const std::string request = std::string("GET ") + path +
                                " HTTP/1.1\r\nHost: core\r\nConnection: close\r\n"
                                "Content-Type: application/json\r\nContent-Language: zh-CN\r\n\r\n";
    size_t sent = 0;
    while (sent < request.size()) {
      const ssize_t n = ::write(fd, request.data() + sent, request.size() - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += size_t(n);
    }
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof(buffer));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      answer.append(buffer, size_t(n));
    }
  }
  ::close(fd);
  return answer;
}

double cpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SOCKET [SECONDS]\n", argv[0]);
    return 2;
  }
  const char* socketPath = argv[1];
  const long seconds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : -1;
  timespec next{};
  ::clock_gettime(CLOCK_MONOTONIC, &next);
  for (long tick = 1; seconds < 0 || tick <= seconds; ++tick) {
    next.tv_sec += 1;
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
    }
    const std::string status = exchange(socketPath, "/v1/status");
    if (status.find("\"running\"") != std::string::npos) exchange(socketPath, "/v1/traffic");
    if (tick % 2 == 0) exchange(socketPath, "/v1/nodes");
  }
  std::printf("bare poll: %.3f s of CPU over %ld s\n", cpuSeconds(), seconds);
  return 0;
}
