#include "core/Heap.h"

#include "core/CoreClient.h"

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Heap {

namespace {

// Long enough for the workers to have freed what a page let go of, and for
// a reader who comes back to the page at once to find its memory still there.
constexpr int kTrimDelayMs = 3000;
constexpr int kMapped = 256 * 1024;

QTimer& trimTimer() {
  // Never destroyed, as the pool it starts work on.
  static QTimer* const timer = [] {
    auto* made = new QTimer;
    made->setSingleShot(true);
    made->setInterval(kTrimDelayMs);
    QObject::connect(made, &QTimer::timeout, [] { CoreClient::pool().start(&trim); });
    return made;
  }();
  return *timer;
}

}  // namespace

void bound() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, kArenas);
  // No fast bins: a small block freed goes back at once, merged with its
  // neighbours, on the thread that frees it (for a long list, a worker).
  // With fast bins the next large request of the arena merges every block
  // freed since, holding the arena's lock: after a list of a hundred
  // thousand records went, the main thread's next paint paid for it, or
  // waited for a worker that was paying for it.
  mallopt(M_MXFAST, 0);
  // Blocks of this size and more come from the system and go back to it when
  // freed (a reply's body, a long list's array); a fixed threshold keeps the
  // C library from raising it after each large free, which would put them
  // into the heap, and their copies as they grow under the arena's lock.
  mallopt(M_MMAP_THRESHOLD, kMapped);
#endif
}

void trim() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void trimSoon() { trimTimer().start(); }

bool trimDue() { return trimTimer().isActive(); }

}  // namespace Heap
