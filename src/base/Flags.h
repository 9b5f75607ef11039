#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Country flag pictures, one per two-letter code, compiled in as resources
// ":/Flags/<code>.png". Pictures that loaded are kept for the process.
namespace Flags {

// Nothing for an absent code, anything but two ASCII letters, or a code without
// a picture (tried again on the next call).
std::optional<QImage> image(const std::optional<QString>& code);

}  // namespace Flags
