#pragma once

#include "richtext/HTMLNode.h"

#include <QString>

#include <memory>
#include <optional>

// The process-wide cache of parsed block documents, keyed by everything that
// changes the parse: size, line height, gap, the provider's website and the
// text. Emptied whole when it holds more than kLimit entries before a new one
// is stored. Main thread only.
namespace HTMLDocCache {

inline constexpr int kLimit = 200;

// "14.0|1.6|8.0|<website>|<html>"
QString key(qreal size, qreal lineHeight, qreal gap, const std::optional<QString>& website,
            const QString& html);

// The parsed tree (a box whose children are the blocks), parsed on a miss.
// Only a start of a long fragment is read (TextBounds::kMaxLaidOutCharacters of
// text, blocks counted too); the tree then ends with "…".
std::shared_ptr<const HTMLNode> root(const QString& html, qreal size, qreal lineHeight, qreal gap,
                                     const std::optional<QString>& website);

int count();
void clear();

}  // namespace HTMLDocCache
