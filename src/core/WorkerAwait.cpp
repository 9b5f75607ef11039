/*
 * Carries a coroutine handle from a worker to the waiting thread as a posted event, whose receiver
 * resumes it there.
 */
#include "core/WorkerAwait.h"

#include <QCoreApplication>

namespace WorkerResume {

namespace {

class Resume final : public QEvent {
 public:
  explicit Resume(std::coroutine_handle<> awaiting) : QEvent(eventType()), awaiting(awaiting) {}
  const std::coroutine_handle<> awaiting;
};

class Receiver final : public QObject {
 protected:
  bool event(QEvent* event) override {
    if (event->type() != eventType()) return QObject::event(event);
    // Resume is built with this registered type, which is what makes the cast valid.
    static_cast<Resume*>(event)->awaiting.resume();
    return true;
  }
};

}  // namespace

QEvent::Type eventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

QObject* receiverHere() {
  // One per thread that awaits work, for as long as that thread lives.
  thread_local Receiver receiver;
  return &receiver;
}

void post(QObject* receiver, std::coroutine_handle<> awaiting) {
  // The event queue takes ownership and deletes the event after delivery.
  QCoreApplication::postEvent(receiver, new Resume(awaiting));
}

}  // namespace WorkerResume
