#pragma once

#include "base/Format.h"

#include <QString>
#include <QStringList>

#include <optional>

// String helpers shared by the renderer's parts. "Whitespace" is every Unicode
// white-space character, line breaks included; "blanks" are the space
// separators and the tab only.
namespace HTMLStrings {

bool isWhitespace(QChar c);
using Format::isBlank;

QString trimmingLeading(const QString& s);
QString trimmingTrailing(const QString& s);
using Format::trimBlanks;
// Every run of whitespace becomes one space.
QString collapseWhitespace(const QString& s);

// Whether the text holds anything that looks like a tag: "<", optional blanks,
// an optional "/", a letter, and a ">" somewhere after it.
bool hasTag(const QString& s);

// A decimal floating-point number (sign, fraction and exponent allowed) and
// nothing else; absent for anything else, infinities included.
std::optional<double> toNumber(const QString& s);
// A whole decimal number with an optional sign.
std::optional<qint64> toInteger(const QString& s);

// The capture groups of the first case-insensitive match of the pattern, group 0
// included, the empty text for a group that took no part.
std::optional<QStringList> firstMatch(const QString& s, const QString& pattern);

}  // namespace HTMLStrings
