#include "ui/access/ReaderEvents.h"

#include <QAccessible>

namespace Accessibility {
namespace {

std::function<void(QAccessibleEvent*)>& testSink() {
  static std::function<void(QAccessibleEvent*)> sink;
  return sink;
}

}  // namespace

bool listening() { return QAccessible::isActive() || bool(testSink()); }

void send(QAccessibleEvent& event) {
  if (testSink()) {
    testSink()(&event);
    return;
  }
  QAccessible::updateAccessibility(&event);
}

void listenForTesting(std::function<void(QAccessibleEvent*)> sink) { testSink() = std::move(sink); }

}  // namespace Accessibility
