#pragma once

#include <functional>

class QAccessibleEvent;

// Where the events for a screen reader go. Qt passes an event on only while
// its platform bridge has a reader listening, which no headless test has: a
// test stands in for the reader with a sink of its own.
namespace Accessibility {

// Whether anyone hears the events: a reader through Qt, or a test's sink.
bool listening();
// Passes the event to Qt (and through ReaderGate to the reader), or through
// the gate to the test's sink when one is set.
void send(QAccessibleEvent& event);
// Tests only: every event goes to `sink` until it is set empty again.
void listenForTesting(std::function<void(QAccessibleEvent*)> sink);

}  // namespace Accessibility
