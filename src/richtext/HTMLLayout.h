#pragma once

#include "richtext/HTMLFormat.h"
#include "richtext/HTMLNode.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <compare>
#include <optional>
#include <utility>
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
  // The height at the width. At the natural width or wider nothing wraps, so
  // once naturalWidth() has measured that height, such a width (a layout's
  // size hint of a long text asks for one) is answered without a layout.
  qreal heightFor(qreal width);
  // The height at the width, or `limit` when it is at least that. Only the
  // blocks the limit reaches are laid out at that width, and then put back
  // at the last full layout's width: a scroll view as tall as its content up
  // to a limit asks this at a width a little wider than the content gets.
  qreal heightUpTo(qreal width, qreal limit);
  // The width the blocks take when nothing wraps.
  qreal naturalWidth();

  // Draws what meets `exposed` (all of it when that is null): a view of a long
  // text exposes a small part of it, and Qt shapes every line it draws anew.
  void paint(QPainter& painter, const QRectF& exposed = QRectF()) const;

  // The link under a point: a link of the text or the address of a chip.
  std::optional<QString> linkAt(QPointF point) const;

  // A place in the text: a paragraph, counted in reading order (chips are no
  // text), and a character in it.
  struct TextPos {
    int paragraph = 0;
    int offset = 0;
    auto operator<=>(const TextPos&) const = default;
  };
  // The place nearest to a point; none when the document has no text. Lays
  // nothing out: call it after layout().
  std::optional<TextPos> textPosAt(QPointF point) const;
  // The text between the two places is selected, and painted so.
  void select(TextPos anchor, TextPos focus);
  void selectAll();
  void clearSelection();
  bool hasSelection() const;
  // The selected characters, paragraphs on lines of their own.
  QString selectedText() const;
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
  // The text paragraphs in reading order.
  std::vector<const Item*> paragraphs() const;
  // The selected range of one paragraph, if any of it is selected.
  std::optional<std::pair<int, int>> selectedRange(int paragraph) const;

  std::vector<Item> items_;
  std::optional<TextPos> anchor_;
  std::optional<TextPos> focus_;
  bool built_ = false;
  qreal width_ = -1;
  qreal height_ = 0;
  std::optional<qreal> natural_;
  qreal naturalHeight_ = 0;
};
