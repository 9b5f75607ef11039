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
