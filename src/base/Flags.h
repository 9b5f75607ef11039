#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Country flag pictures, one per two-letter code, compiled in as resources
// ":/Flags/<code>.png". Every code asked for is remembered for the process,
// with its picture or without one.
namespace Flags {

// Nothing for an absent code, anything but two ASCII letters, or a code without
// a picture.
std::optional<QImage> image(const std::optional<QString>& code);

}  // namespace Flags
