#pragma once

// The makers of the panel texts' interfaces (blocks and one-line texts): a
// reader reads them as static text; called by the composition root.
namespace RichTextAccessibility {
void install();
}
