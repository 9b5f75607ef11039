#pragma once

#include "richtext/HTMLFormat.h"
#include "richtext/HTMLNode.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextDocument;

// Geometry and drawing of a parsed block document at a given width: paragraphs
// of styled text (built with QTextCursor, never from HTML), boxes with
// background, border and insets, rules, and wrapping rows of chips. Holds no
// widget; the block view paints it and asks it what lies under the pointer.
class HTMLLayout {
 public:
  HTMLLayout();
  ~HTMLLayout();
  HTMLLayout(const HTMLLayout&) = delete;
  HTMLLayout& operator=(const HTMLLayout&) = delete;

  // The blocks to show (the children of a parsed root) and the default colour
  // of text without one of its own.
  void setDocument(std::shared_ptr<const HTMLNode> root, const QColor& color);
  // A new default colour; the texts are built again.
  void setColor(const QColor& color);
  // Builds the texts again (after an appearance change, the link and muted
  // colours follow the palette).
  void invalidate();

  // Lays the blocks out at the width and returns the height.
  qreal layout(qreal width);
  qreal height() const { return height_; }
  // The width the blocks take when nothing wraps.
  qreal naturalWidth();

  void paint(QPainter& painter) const;

  // The link under a point: a link of the text or the address of a chip.
  std::optional<QString> linkAt(QPointF point) const;
  // The help text under a point: a chip's address.
  std::optional<QString> toolTipAt(QPointF point) const;

  // The styled text of a paragraph: its runs in order, chips inline as labels
  // with their background, line breaks as line feeds.
  static HTMLAttributed attributed(const HTMLNode& node, const QColor& color);
  // The plain text of a chip.
  static QString chipText(const HTMLChip& chip);
  // A paragraph shows as a row of chips when it holds chips and no visible text.
  static bool isChipRow(const HTMLNode& node);
  // Extra space between lines of a paragraph, 0 without a usable line height.
  static qreal lineSpacing(const HTMLNode& node);

  // Positions of children of the given ideal sizes in wrapping rows within a
  // width (the chip rows' flow, 8 points apart); returns the total height.
  static qreal flow(const std::vector<QSizeF>& sizes, qreal width, qreal spacing,
                    std::vector<QPointF>* positions);

  struct Item;

 private:
  void build();
  qreal layoutItems(std::vector<Item>& items, qreal x, qreal y, qreal width);
  qreal layoutItem(Item& item, qreal x, qreal y, qreal width);

  std::shared_ptr<const HTMLNode> root_;
  QColor color_;
  std::vector<Item> items_;
  bool built_ = false;
  qreal width_ = -1;
  qreal height_ = 0;
  std::optional<qreal> natural_;
};
