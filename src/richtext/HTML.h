#pragma once

#include "richtext/HTMLFormat.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// Static helpers of the panel's HTML subset: character references, colours,
// links, and the two reduced forms of a fragment (one styled line, plain text).
namespace HTML {

// Replaces character references (named ones of the renderer's table, decimal
// and hexadecimal ones) once; anything that is no complete reference stays as
// written.
QString decode(const QString& text);

// A CSS colour: rgb()/rgba(), "transparent", a name of the renderer's table,
// or "#" with 3, 6 or 8 (AARRGGBB) hex digits. Always sRGB.
std::optional<QColor> color(const std::optional<QString>& text);

// A link made absolute: http(s) links as written, protocol-relative ones on
// https, relative ones against an http(s) base; anything else is dropped.
std::optional<QString> resolve(const std::optional<QString>& link,
                               const std::optional<QString>& base);

// The fragment as one styled text in the given size, weight and colour; links
// are not active. Text without tags is shown exactly as written.
HTMLAttributed inlineText(const std::optional<QString>& html, qreal size, QFont::Weight weight,
                          const QColor& color);

// The fragment stripped to plain text on one line.
QString plain(const std::optional<QString>& html);

}  // namespace HTML
