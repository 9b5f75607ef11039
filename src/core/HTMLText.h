#pragma once

#include <QString>

// Plan names and short panel texts as plain text.
namespace HTMLText {

// Line-break tags become line feeds, other tags go, six entities are replaced
// and white space is trimmed at both ends.
QString plain(const QString& html);

}  // namespace HTMLText
