#pragma once

// The makers of the shared controls' interfaces (texts, chips, meters,
// toasts, segments, tiles, switches, pickers, row buttons); called by
// Accessibility::install.
class QAccessibleInterface;
class QObject;

namespace SharedControls {
void install();
// A button that draws its own label (its text) and may be busy; for the
// painted buttons of the layers above.
QAccessibleInterface* button(QObject* object);
}
