#include "ui/access/ReaderEvents.h"

#include "ui/access/Accessibility.h"
#include "ui/access/ReaderGate.h"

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
  // Qt calls the gate only while its bridge has a reader: a test's sink
  // hears what passes the gate as a reader would.
  if (testSink()) {
    ReaderGate::pass(&event, testSink());
    return;
  }
  QAccessible::updateAccessibility(&event);
}

void listenForTesting(std::function<void(QAccessibleEvent*)> sink) {
  testSink() = std::move(sink);
  followReader();
}

}  // namespace Accessibility
