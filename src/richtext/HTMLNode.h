#pragma once

#include "richtext/HTMLStyle.h"

#include <QList>

#include <memory>
#include <vector>

// One element of a paragraph or chip: styled text, a chip, or a forced line break.
struct HTMLRun {
  enum class Kind { text, chip, lineBreak };
  Kind kind = Kind::text;
  QString text;
  // The text attributes; a stored run never keeps the box or chip of the
  // element it came from (the chip owns its runs, not the other way round).
  HTMLStyle style;
  std::shared_ptr<HTMLChip> chip;

  static HTMLRun makeText(const QString& text, const HTMLStyle& style);
  static HTMLRun makeChip(std::shared_ptr<HTMLChip> chip);
  static HTMLRun lineBreak();

  bool isText() const { return kind == Kind::text; }
};

// An inline span drawn as a coloured label with rounded corners.
class HTMLChip {
 public:
  QList<HTMLRun> runs;
  qreal size = 12;
  bool bold = false;
  QColor color;
  QColor background;
  qreal radius = 0;
  EdgeInsets padding;
  std::optional<QString> href;
};

// A block of a parsed fragment: a paragraph of runs, a box of child nodes, or a
// horizontal rule. Parsed trees are shared between views and never changed
// once the renderer has finished.
class HTMLNode {
 public:
  enum class Kind { paragraph, box, rule };

  explicit HTMLNode(Kind kind) : kind(kind) {}

  const Kind kind;
  qreal marginBottom = 0;

  // paragraph
  QList<HTMLRun> runs;
  std::optional<HTMLAlign> align;
  qreal indent = 0;
  qreal lineHeight = 0;
  qreal size = 12;
  std::optional<QColor> boxText;

  // box
  std::vector<std::shared_ptr<HTMLNode>> children;
  std::optional<QColor> background;
  std::optional<QColor> border;
  qreal borderWidth = 0;
  qreal radius = 0;
  EdgeInsets padding;
  EdgeInsets margin;
};
