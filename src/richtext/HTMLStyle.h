#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class HTMLNode;
class HTMLChip;

// Paragraph alignment of panel text; "leading" is the left edge in the
// left-to-right interface.
enum class HTMLAlign { leading, center, trailing };

// Four lengths in points: top, leading, bottom, trailing.
struct EdgeInsets {
  qreal top = 0;
  qreal leading = 0;
  qreal bottom = 0;
  qreal trailing = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// The inline style in force at one point of a panel fragment. Every opened
// element pushes a modified copy of the style below it.
struct HTMLStyle {
  QString tag;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool mono = false;
  bool muted = false;
  std::optional<QColor> color;
  qreal size = 12;
  qreal lineHeight = 0;
  std::optional<QString> href;
  bool noBullet = false;
  // The box this very element created; owned by the tree, only meaningful
  // while the fragment is being read.
  HTMLNode* box = nullptr;
  std::optional<QColor> boxText;
  std::optional<HTMLAlign> align;
  bool noUnderline = false;
  std::shared_ptr<HTMLChip> chip;
  bool ownsChip = false;
};
