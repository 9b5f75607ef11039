#pragma once

#include <QString>

// Tooltips show plain text. A tooltip is taken for rich text when it looks
// like markup, so a text from the core (an application or node name) could
// otherwise style itself or pull in pictures.
namespace ToolTip {

// The text as it should read: unchanged when no renderer takes it for markup,
// else escaped inside a rich-text paragraph that shows it character for
// character.
QString plain(const QString& text);

}  // namespace ToolTip
