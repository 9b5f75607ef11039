#pragma once

// The makers of the shared controls' interfaces (texts, chips, meters,
// toasts, segments, tiles, switches, pickers, row buttons); called by
// Accessibility::install.
namespace SharedControls {
void install();
}
