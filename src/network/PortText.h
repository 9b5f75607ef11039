#pragma once

#include <QString>

#include <optional>

// The port a person typed (the LAN sharing port, an exit proxy's port).
namespace PortText {

// The port the text stands for: blanks and tabs trimmed at both ends (a line
// break is kept, and so spoils the number), an optional "+" or "-", then ASCII
// digits and nothing else, within 1 to 65535. None for anything else, an
// empty text included.
std::optional<int> read(const QString& text);

}  // namespace PortText
