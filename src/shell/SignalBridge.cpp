#include "shell/SignalBridge.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <semaphore.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int fds[2] = {-1, -1};

// Requests counted by the signal handler, and how many of them are answered:
// by the main thread or by the watchdog, whichever takes them first.
std::atomic<unsigned> requested{0};
std::atomic<unsigned> answered{0};

// The watchdog thread and what it acts on. Made with the first backstop and
// never freed: the thread outlives every bridge, so that it still ends the
// process while the program takes itself apart after a request.
struct Watchdog {
  sem_t wake;  // posted by the signal handler, where a post is safe
  std::mutex mutex;
  std::optional<SignalBridge::Backstop> backstop;  // the armed bridge's, if any
};
std::atomic<Watchdog*> watchdog{nullptr};

// Marks every request so far as answered by the caller, unless another
// caller did so first.
bool takeRequests() {
  const unsigned made = requested.load();
  unsigned done = answered.load();
  while (done < made) {
    if (answered.compare_exchange_weak(done, made)) return true;
  }
  return false;
}

void endProcess(const SignalBridge::Backstop& plan) {
  if (plan.end) {
    plan.end();
  } else {
    std::_Exit(0);
  }
}

void watch(Watchdog* dog) {
  for (;;) {
    while (sem_wait(&dog->wake) != 0) {
    }
    const Clock::time_point at = Clock::now();
    std::optional<SignalBridge::Backstop> plan;
    {
      const std::lock_guard lock(dog->mutex);
      plan = dog->backstop;
    }
    if (!plan) continue;
    const unsigned request = requested.load();
    while (answered.load() < request && Clock::now() - at < plan->grace)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (takeRequests()) {
      // The main thread is busy: the core is told to quit as the main thread
      // would have told it, within what is left of the limit.
      const auto left =
          std::chrono::duration_cast<SignalBridge::Milliseconds>(plan->limit - (Clock::now() - at));
      if (plan->quit && left.count() > 0) plan->quit(left);
    } else {
      // The main thread took it and quits; a teardown that hangs is cut short.
      std::this_thread::sleep_until(at + plan->limit);
    }
    endProcess(*plan);
  }
}

extern "C" void onTerminationSignal(int) {
  const int savedErrno = errno;
  requested.fetch_add(1);
  const char byte = 1;
  // Nothing else is safe in a signal handler; a full pipe already holds a request.
  [[maybe_unused]] const ssize_t written = ::write(fds[0], &byte, 1);
  if (Watchdog* dog = watchdog.load()) sem_post(&dog->wake);
  errno = savedErrno;
}

}  // namespace

SignalBridge::SignalBridge(QObject* parent) : QObject(parent) {
  install();
}

SignalBridge::SignalBridge(Backstop backstop, QObject* parent) : QObject(parent) {
  static std::once_flag started;
  std::call_once(started, [] {
    auto* dog = new Watchdog;
    sem_init(&dog->wake, 0, 0);
    std::thread(watch, dog).detach();
    watchdog.store(dog);
  });
  {
    Watchdog* dog = watchdog.load();
    const std::lock_guard lock(dog->mutex);
    dog->backstop = std::move(backstop);
  }
  armed_ = true;
  install();
}

void SignalBridge::install() {
  if (fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
    fds[0] = fds[1] = -1;
    return;
  }
  notifier_ = new QSocketNotifier(fds[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SignalBridge::readPending);
  struct sigaction action = {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

SignalBridge::~SignalBridge() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  // A request the watchdog already acts on keeps its plan: the process ends
  // by the limit even while the program takes itself apart.
  if (armed_) {
    Watchdog* dog = watchdog.load();
    const std::lock_guard lock(dog->mutex);
    dog->backstop.reset();
  }
}

void SignalBridge::readPending() {
  char buffer[16];
  while (::read(fds[1], buffer, sizeof buffer) > 0) {
  }
  // The watchdog may have taken the request while this thread was busy; it
  // ends the process itself.
  if (takeRequests()) emit terminationRequested();
}
