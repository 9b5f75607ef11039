#pragma once

#include <functional>

class QAccessibleEvent;

// The gate every accessibility event passes on its way to a screen reader,
// Qt's own (a line edit's typing, a widget shown, a list's rows) as much as
// ours. Qt hands each event to one update handler when one is installed, in
// place of its platform bridge; the gate is that handler, and hands on to the
// bridge what a reader should hear:
//  - a field of any echo mode but Normal (a password) sends its text changes
//    with each typed character masked, as its text interface reads
//    (AccessibleSecret); no event carries what was typed;
//  - a widget in no window a reader can reach (built before it is put in
//    its place, or in a window never shown) says nothing, and one out of
//    sight (on a hidden form) nothing of its text;
//  - the widgets inside a list's recycled cells (VirtualGrid, the painted
//    record lists) say nothing of being filled, shown, hidden or renamed as
//    the list scrolls: the list's record events are the reader's news. What
//    happens to the widget that has the keyboard focus still goes out;
//  - the caret or the selection of a field says nothing of its moves until
//    a reader has been told the field has the focus (Qt tells of the focus
//    after the field's own moves as it takes it): a reader would take such a
//    move for the focus and then say nothing of the focus;
//  - a scroll bar that moves along with the keyboard (it does not have the
//    focus itself) says nothing of it;
//  - a message (a notification) is shown to a reader by announce() only, once,
//    not again by Qt as its widget appears;
//  - a list's row changes are applied by Qt to its interface before the gate
//    sees them, and the bridge ignores them: they go no further;
//  - the application's active window is not told active again: Qt does so
//    each time a pop-up menu opens or closes over it, and a reader moves to
//    the window it is told of, then comes back to the focus through every
//    container above it (a long list counted record by record).
namespace ReaderGate {

// Puts the gate in front of the bridge; again, it changes nothing. A handler
// that was installed before (a test's ear) stays behind the gate and receives
// what passes it instead of the bridge.
void install();

// Where an event that passes goes: the bridge, a test's sink.
using Deliver = std::function<void(QAccessibleEvent* event)>;
// Lets the event through the gate's rules to `deliver`: as it is, masked,
// or not at all.
void pass(QAccessibleEvent* event, const Deliver& deliver);

// Sends an announcement (see Accessibility::announce): the one show event of
// a notification that goes out.
void sendAnnouncement(QAccessibleEvent& event);

}  // namespace ReaderGate
