/*
 * Turns a parsed node tree into a parallel tree of items, gives the items absolute positions for a
 * width, and then paints them, finds links under a point and handles a text selection. build()
 * creates the items with their text documents once; layout() fills in the geometry and remembers
 * its width, so asking again for the same width is cheap. Painting and hit testing read only what
 * the last layout left, so layout() has to run before them. Items point into the tree held by
 * root_, and invalidate() drops items, cached width and natural size together. Selection positions
 * count paragraphs in the order paragraphs() walks the items.
 */
#include "richtext/HTMLLayout.h"

#include "base/Shapes.h"
#include "base/Theme.h"
#include "richtext/HTMLStrings.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr qreal kChipSpacing = 8;
constexpr qreal kChipRowPadding = 2;
// Blank space on both sides of a rule's line: with the line itself, 1 high, a rule takes 2 * 8 + 1
// = 17.
constexpr qreal kRulePadding = 8;
// How far past its frame an item may draw: a border's outer half, a glyph
// reaching out of its line. What lies this near the exposed area is drawn.
constexpr qreal kOverhang = 24;
// Guards drawing against trees that were not made by the renderer.
constexpr int kMaxDepth = 64;

// An absent alignment equals neither value and ends up on the left, like leading.
Qt::Alignment alignment(const std::optional<HTMLAlign>& a) {
  if (a == HTMLAlign::center) return Qt::AlignHCenter;
  if (a == HTMLAlign::trailing) return Qt::AlignRight;
  return Qt::AlignLeft;
}

// Catches NaN as well as the infinities; a NaN would otherwise slip through the comparisons of
// std::max and std::clamp.
qreal finiteOr(qreal v, qreal fallback) {
  return std::isfinite(v) ? v : fallback;
}

// The document margin is zero so that size() measures the text alone and docPos is exactly where
// the text starts. Words wider than the line are broken inside, which keeps text within the width
// it is laid out at.
std::unique_ptr<QTextDocument> newDocument(const QFont& font) {
  auto doc = std::make_unique<QTextDocument>();
  doc->setUndoRedoEnabled(false);
  doc->setDocumentMargin(0);
  doc->setDefaultFont(font);
  QTextOption option = doc->defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc->setDefaultTextOption(option);
  return doc;
}

// Both `at` and `exposed` are in the layout's coordinates; the clip is moved by -at because the
// document draws in its own. A null `exposed` sets no clip. The painter's state is the same after
// the call as before.
void drawDocument(QPainter& painter, const QTextDocument& doc, QPointF at, const QColor& color,
                  std::optional<std::pair<int, int>> selected = std::nullopt,
                  const QRectF& exposed = QRectF()) {
  painter.save();
  painter.translate(at);
  QAbstractTextDocumentLayout::PaintContext ctx;
  // Reaches only text without a foreground of its own in its character format.
  ctx.palette.setColor(QPalette::Text, color);
  // Lines outside the clip are skipped, not shaped and then clipped away.
  if (!exposed.isNull()) ctx.clip = exposed.translated(-at);
  const int end = std::max(0, doc.characterCount() - 1);
  // An empty range, or one that starts at or past the end of the text, paints no selection. The
  // end may be far too large, since selectedRange() gives the largest int for "to the end of the
  // paragraph"; the clamps below bring it back into the text.
  if (selected && selected->first < selected->second && selected->first < end) {
    QAbstractTextDocumentLayout::Selection selection;
    selection.cursor = QTextCursor(const_cast<QTextDocument*>(&doc));
    selection.cursor.setPosition(std::clamp(selected->first, 0, end));
    selection.cursor.setPosition(std::clamp(selected->second, 0, end), QTextCursor::KeepAnchor);
    selection.format.setBackground(Theme::selection());
    ctx.selections.append(selection);
  }
  doc.documentLayout()->draw(&painter, ctx);
  painter.restore();
}

// Qt drops a text's glyphs once it is laid out and shapes the text again to
// paint it; a paragraph keeps them from its layout to its paint.
void keepGlyphs(const QTextDocument& doc) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (b.layout()) b.layout()->setCacheEnabled(true);
}

// The characters a paragraph can hold a place at: its text without the
// closing paragraph mark.
int lastOffset(const QTextDocument& doc) { return std::max(0, doc.characterCount() - 1); }

}  // namespace

// One laid-out block. `kind` decides which members are in use: doc, spacing and docPos for text,
// chips for a row of chips, children and boxRect for a box. `node` is a plain pointer into the
// tree, valid as long as root_ holds it. Documents sit behind unique_ptr, so their addresses
// survive a move of the item, and paint() relies on that address to recognise a paragraph.
struct HTMLLayout::Item {
  enum class Kind { text, chips, box, rule };
  Kind kind = Kind::text;
  const HTMLNode* node = nullptr;

  std::unique_ptr<QTextDocument> doc;
  qreal spacing = 0;
  // Where the document's own origin lies in the layout; subtract it from a point before asking the
  // document about that point.
  QPointF docPos;

  struct Chip {
    const HTMLChip* chip = nullptr;
    std::unique_ptr<QTextDocument> doc;
    // The label's text without padding, measured once in build(): chips never wrap inside, so it
    // holds for any layout width.
    QSizeF textSize;
    QRectF rect;
  };
  std::vector<Chip> chips;

  std::vector<Item> children;
  // The painted part of a box, without its margins; the frame below includes them.
  QRectF boxRect;
  // The full width given to the item and its height, without the margin below it. Clipping and hit
  // testing look here first.
  QRectF frame;
};

// Constructor and destructor are defined here because items_ is a vector of Item, which the header
// only declares; both need the complete type.
HTMLLayout::HTMLLayout() = default;
HTMLLayout::~HTMLLayout() = default;

// The items still point into the old tree after root_ is replaced, so invalidate() must follow
// before anything reads them. The selection goes too, as its paragraph numbers and offsets mean
// nothing in another text.
void HTMLLayout::setDocument(std::shared_ptr<const HTMLNode> root, const QColor& color) {
  root_ = std::move(root);
  color_ = color;
  clearSelection();
  invalidate();
}

// The colour is written into the text formats when the items are built, so a repaint alone would
// not show it. The selection stays, because the characters and their offsets do not change.
void HTMLLayout::setColor(const QColor& color) {
  color_ = color;
  invalidate();
}

void HTMLLayout::invalidate() {
  items_.clear();
  built_ = false;
  // layout() never works with a negative width, so -1 matches no request and forces a real layout.
  // height() keeps its old value until then.
  width_ = -1;
  natural_.reset();
}

// Line breaks count neither way, and blank text between chips is ignored: two chips with a space
// between them are a row, while one visible letter makes the whole paragraph text.
bool HTMLLayout::isChipRow(const HTMLNode& node) {
  bool hasChip = false;
  for (const HTMLRun& run : node.runs) {
    if (run.kind == HTMLRun::Kind::chip) hasChip = true;
    if (run.isText() && !HTMLStrings::trimBlanks(run.text).isEmpty()) return false;
  }
  return hasChip;
}

qreal HTMLLayout::lineSpacing(const HTMLNode& node) {
  // 1.4 times the size is taken as the line height the font has by itself; only what exceeds it
  // becomes extra space. At size 14 a line height of 22.4 gives 22.4 - 19.6 = 2.8. The negated
  // comparisons in the next line also turn away NaN.
  const qreal s = node.lineHeight - 1.4 * node.size;
  if (!(node.lineHeight > 0) || !(s >= 0) || !std::isfinite(s)) return 0;
  // Nested "big" elements can make the factor's base absurd.
  return std::min<qreal>(s, 4 * std::max<qreal>(node.size, 1));
}

QString HTMLLayout::chipText(const HTMLChip& chip) {
  QString s;
  for (const HTMLRun& run : chip.runs) {
    switch (run.kind) {
      case HTMLRun::Kind::text:
        s += run.text;
        break;
      case HTMLRun::Kind::chip:
        // The renderer never nests chips; a foreign tree must not recurse forever.
        if (run.chip && run.chip.get() != &chip) {
          for (const HTMLRun& inner : run.chip->runs)
            if (inner.isText()) s += inner.text;
        }
        break;
      case HTMLRun::Kind::lineBreak:
        s += u'\n';
        break;
    }
  }
  return s;
}

// Used for paragraphs that mix chips with visible text; pure chip rows are built separately in
// buildItems().
HTMLAttributed HTMLLayout::attributed(const HTMLNode& node, const QColor& color) {
  HTMLAttributed out;
  const QColor defaultColor = node.boxText.value_or(color);
  const auto& runs = node.runs;
  for (qsizetype i = 0; i < runs.size(); ++i) {
    const HTMLRun& run = runs[i];
    switch (run.kind) {
      case HTMLRun::Kind::text: {
        QString text = run.text;
        // Joins neighbouring text runs of the same look into one fragment. The loop moves i
        // itself, so the outer loop goes on after the last run joined.
        while (i + 1 < runs.size() && runs[i + 1].isText() &&
               HTMLFormat::sameLook(runs[i + 1].style, run.style))
          text += runs[++i].text;
        out.append(HTMLFormat::attributed(text, run.style, run.style.size,
                                          run.style.bold ? QFont::DemiBold : QFont::Normal,
                                          defaultColor, true));
        break;
      }
      case HTMLRun::Kind::chip: {
        if (!run.chip) break;
        const HTMLChip& chip = *run.chip;
        QTextCharFormat f;
        f.setFont(HTMLFormat::font(chip.size, chip.bold ? QFont::Bold : QFont::Normal),
                  QTextCharFormat::FontPropertiesAll);
        f.setForeground(chip.color);
        f.setBackground(chip.background);
        if (chip.href && HTMLFormat::isValidLink(*chip.href)) {
          f.setAnchor(true);
          f.setAnchorHref(*chip.href);
        }
        // The blanks at both ends let the background reach a little past the label, as an inline
        // chip gets no padding from its insets.
        out.append({u' ' + chipText(chip) + u' ', f});
        break;
      }
      case HTMLRun::Kind::lineBreak:
        out.append({QStringLiteral("\n"), QTextCharFormat()});
        break;
    }
  }
  return out;
}

// Places sizes from left to right and starts a new row when the next one would pass the width.
// Three sizes of 50 by 20 in a width of 120, 8 apart, land at (0,0), (58,0) and (0,28), because
// 116 + 50 is over 120; the result is 28 + 20 = 48. `positions` may be null when only the height
// matters.
qreal HTMLLayout::flow(const std::vector<QSizeF>& sizes, qreal width, qreal spacing,
                       std::vector<QPointF>* positions) {
  qreal x = 0;
  qreal y = 0;
  qreal rowHeight = 0;
  if (positions) positions->clear();
  for (const QSizeF& s : sizes) {
    // The test for x > 0 keeps the first size of a row where it is even if it is wider than the
    // width; wrapping it would only leave an empty row above.
    if (x > 0 && x + s.width() > width) {
      x = 0;
      y += rowHeight + spacing;
      rowHeight = 0;
    }
    if (positions) positions->push_back({x, y});
    x += s.width() + spacing;
    rowHeight = std::max(rowHeight, s.height());
  }
  return sizes.empty() ? 0 : y + rowHeight;
}

namespace {

void buildItems(const std::vector<std::shared_ptr<HTMLNode>>& nodes, const QColor& color, int depth,
                std::vector<HTMLLayout::Item>& out);

}  // namespace

namespace {

// Creates the items for a list of nodes and, through boxes, their children, without any geometry
// except the chips' text sizes. Null nodes are skipped, and whatever is nested deeper than
// kMaxDepth is left out, which bounds the recursion here and in the walks over the items later.
void buildItems(const std::vector<std::shared_ptr<HTMLNode>>& nodes, const QColor& color, int depth,
                std::vector<HTMLLayout::Item>& out) {
  using Item = HTMLLayout::Item;
  if (depth > kMaxDepth) return;
  for (const auto& nodePtr : nodes) {
    if (!nodePtr) continue;
    const HTMLNode& node = *nodePtr;
    Item item;
    item.node = &node;
    switch (node.kind) {
      case HTMLNode::Kind::rule:
        item.kind = Item::Kind::rule;
        break;
      case HTMLNode::Kind::box:
        item.kind = Item::Kind::box;
        buildItems(node.children, color, depth + 1, item.children);
        break;
      case HTMLNode::Kind::paragraph:
        if (HTMLLayout::isChipRow(node)) {
          item.kind = Item::Kind::chips;
          for (const HTMLRun& run : node.runs) {
            // isChipRow() looks at the kind alone, so a chip run without a chip can get this far.
            if (run.kind != HTMLRun::Kind::chip || !run.chip) continue;
            Item::Chip chip;
            chip.chip = run.chip.get();
            chip.doc = newDocument(
                HTMLFormat::font(chip.chip->size, chip.chip->bold ? QFont::Bold : QFont::Normal));
            QTextOption option = chip.doc->defaultTextOption();
            option.setAlignment(Qt::AlignHCenter);
            option.setWrapMode(QTextOption::NoWrap);
            chip.doc->setDefaultTextOption(option);
            QTextCursor cursor(chip.doc.get());
            QTextCharFormat f;
            f.setForeground(chip.chip->color);
            cursor.insertText(HTMLLayout::chipText(*chip.chip), f);
            // Measured without a width first, then given one slightly larger, because centring the
            // lines of a label needs a width to centre in. A text 41.3 wide gets 43; the rounding
            // up keeps the label from being squeezed.
            chip.doc->setTextWidth(-1);
            chip.textSize = chip.doc->size();
            chip.doc->setTextWidth(std::ceil(chip.textSize.width()) + 1);
            item.chips.push_back(std::move(chip));
          }
        } else {
          item.kind = Item::Kind::text;
          item.spacing = HTMLLayout::lineSpacing(node);
          item.doc = newDocument(HTMLFormat::font(node.size, QFont::Normal));
          QTextCursor cursor(item.doc.get());
          QTextBlockFormat block;
          block.setAlignment(alignment(node.align));
          // The distance is added on top of the font's own line height, which is why lineSpacing()
          // returns only the excess.
          if (item.spacing > 0)
            block.setLineHeight(item.spacing, QTextBlockFormat::LineDistanceHeight);
          cursor.setBlockFormat(block);
          HTMLFormat::insert(cursor, HTMLLayout::attributed(node, color));
          // Has to come after the insertion, since it marks only the blocks that exist at that
          // moment.
          keepGlyphs(*item.doc);
        }
        break;
    }
    out.push_back(std::move(item));
  }
}

}  // namespace

// Does nothing until invalidate() clears the flag. Without a root the list stays empty but still
// counts as built.
void HTMLLayout::build() {
  if (built_) return;
  built_ = true;
  items_.clear();
  if (root_) buildItems(root_->children, color_, 0, items_);
}

namespace {

// Keeps the gap between 0 and 1000, with a NaN or infinite margin read as 0, so one bad value
// cannot push the following blocks out of reach.
qreal marginBelow(const HTMLLayout::Item& item) {
  return std::clamp<qreal>(finiteOr(item.node->marginBottom, 0), 0, 1000);
}

}  // namespace

// Stacks the items downwards from y and returns the height used. The margin below the last item is
// part of it, so a box grows by the margin of its last child.
qreal HTMLLayout::layoutItems(std::vector<Item>& items, qreal x, qreal y, qreal width) {
  const qreal top = y;
  for (Item& item : items) {
    y += layoutItem(item, x, y, width);
    y += marginBelow(item);
  }
  return y - top;
}

// Positions one item with its top left corner at (x, y) and returns its height without the margin
// below, which the callers add. Calling it again simply overwrites the old geometry; heightUpTo()
// depends on that to put blocks back.
qreal HTMLLayout::layoutItem(Item& item, qreal x, qreal y, qreal width) {
  const HTMLNode& node = *item.node;
  qreal h = 0;
  switch (item.kind) {
    case Item::Kind::rule:
      h = 2 * kRulePadding + 1;
      break;
    case Item::Kind::box: {
      const EdgeInsets& m = node.margin;
      const EdgeInsets& p = node.padding;
      // A width of 300 with side margins of 10 and side paddings of 6 gives a box 280 wide and 268
      // for the children. Insets larger than the width leave 0, not a negative width. Children get
      // absolute coordinates, so painting and hit testing need no shift per box.
      const qreal boxWidth = std::max<qreal>(width - m.leading - m.trailing, 0);
      const qreal inner = std::max<qreal>(boxWidth - p.leading - p.trailing, 0);
      const qreal content =
          layoutItems(item.children, x + m.leading + p.leading, y + m.top + p.top, inner);
      item.boxRect = QRectF(x + m.leading, y + m.top, boxWidth, p.top + content + p.bottom);
      h = m.top + item.boxRect.height() + m.bottom;
      break;
    }
    case Item::Kind::chips: {
      // Keep some room for the chips even under absurd list indents.
      const qreal indent = std::min(finiteOr(node.indent, 0), std::max<qreal>(width - 40, 0));
      std::vector<QSizeF> sizes;
      for (const Item::Chip& c : item.chips) {
        const EdgeInsets& p = c.chip->padding;
        sizes.push_back(
            {c.textSize.width() + p.leading + p.trailing, c.textSize.height() + p.top + p.bottom});
      }
      std::vector<QPointF> positions;
      const qreal rows = flow(sizes, width - indent, kChipSpacing, &positions);
      for (size_t i = 0; i < item.chips.size(); ++i)
        item.chips[i].rect =
            QRectF(QPointF(x + indent, y + kChipRowPadding) + positions[i], sizes[i]);
      h = rows + 2 * kChipRowPadding;
      break;
    }
    case Item::Kind::text: {
      const qreal indent = std::min(finiteOr(node.indent, 0), std::max<qreal>(width - 40, 0));
      // At least 1, because the width left can be 0.
      const qreal textWidth = std::max<qreal>(width - indent, 1);
      item.doc->setTextWidth(textWidth);
      // Qt adds the spacing below every line; only the gaps between lines count.
      const qreal textHeight = item.doc->size().height() - item.spacing;
      // Half the spacing goes above the text and half below. Three lines of 20 with a spacing of 4
      // measure 72 in Qt, 68 without the last gap, and the item is 72 high again with the text
      // starting 2 down.
      item.docPos = QPointF(x + indent, y + item.spacing / 2);
      h = std::max<qreal>(textHeight, 0) + item.spacing;
      break;
    }
  }
  item.frame = QRectF(x, y, width, h);
  return h;
}

// Lays out at most once for a width. Negative and NaN widths are taken as 0.
qreal HTMLLayout::layout(qreal width) {
  build();
  width = std::max<qreal>(finiteOr(width, 0), 0);
  if (width == width_) return height_;
  width_ = width;
  height_ = layoutItems(items_, 0, 0, width);
  return height_;
}

qreal HTMLLayout::heightFor(qreal width) {
  // Answers without moving a block, so the items may still sit where another width put them; call
  // layout() with the real width before painting.
  if (natural_ && width >= *natural_) return naturalHeight_;
  return layout(width);
}

qreal HTMLLayout::heightUpTo(qreal width, qreal limit) {
  build();
  width = std::max<qreal>(finiteOr(width, 0), 0);
  if (width == width_) return std::min(height_, limit);
  if (natural_ && width >= *natural_) return std::min(naturalHeight_, limit);
  qreal y = 0;
  std::size_t laid = 0;
  // Stops at the first block that reaches the limit. With a limit of 400 and blocks of 150, three
  // are laid out and the fourth is never touched.
  while (laid < items_.size() && y < limit) {
    Item& item = items_[laid++];
    y += layoutItem(item, 0, y, width);
    y += marginBelow(item);
  }
  // Reaching the last block makes this a complete layout, so its width and height are kept just as
  // layout() would keep them, even if the limit was passed.
  if (laid == items_.size()) {
    width_ = width;
    height_ = y;
    return std::min(y, limit);
  }
  // The blocks after those are still where the last full layout put them;
  // the ones before go back there too (heights add up, so the limit holds).
  if (width_ >= 0) {
    qreal back = 0;
    for (std::size_t i = 0; i < laid; ++i) {
      back += layoutItem(items_[i], 0, back, width_);
      back += marginBelow(items_[i]);
    }
  }
  return limit;
}

qreal HTMLLayout::naturalWidth() {
  if (natural_) return *natural_;
  build();
  // The blocks stay laid out at this width until the next layout() asks for
  // another: laying them out again at the last width now may be wasted.
  naturalHeight_ = layout(1e6);
  qreal widest = 0;
  // `insets` sums the margins and paddings of the boxes around the items. Text adds its indent and
  // ideal width, chips their right edge; rules fill whatever width there is and therefore add
  // nothing. A text of 200.4 in a box with 12 of padding on both sides gives 224.4, rounded up to
  // 225.
  const std::function<void(const std::vector<Item>&, qreal)> measure =
      [&](const std::vector<Item>& items, qreal insets) {
        for (const Item& item : items) {
          switch (item.kind) {
            case Item::Kind::text:
              widest = std::max(widest,
                                insets + item.docPos.x() - item.frame.x() + item.doc->idealWidth());
              break;
            case Item::Kind::chips:
              for (const Item::Chip& c : item.chips)
                widest = std::max(widest, insets + c.rect.right() - item.frame.x());
              break;
            case Item::Kind::box: {
              const EdgeInsets& m = item.node->margin;
              const EdgeInsets& p = item.node->padding;
              const qreal extra = m.leading + m.trailing + p.leading + p.trailing;
              widest = std::max(widest, insets + extra);
              measure(item.children, insets + extra);
              break;
            }
            case Item::Kind::rule:
              break;
          }
        }
      };
  measure(items_, 0);
  // Rounded up so that a layout at this width does not wrap for want of a fraction. Setting it
  // last also marks naturalHeight_ as usable for heightFor() and heightUpTo().
  natural_ = std::ceil(widest);
  return *natural_;
}

namespace {

// The selected range of a paragraph, by its document.
using SelectionOf = std::function<std::optional<std::pair<int, int>>(const QTextDocument*)>;

// Draws items in order, a box's background before its children and its border after them, so the
// border stays on top of their edges. A box whose frame misses the exposed area is skipped with
// everything in it.
void paintItems(QPainter& painter, const std::vector<HTMLLayout::Item>& items,
                const QColor& color, const SelectionOf& selectionOf, const QRectF& exposed) {
  using Item = HTMLLayout::Item;
  for (const Item& item : items) {
    if (!exposed.isNull() && !item.frame.intersects(exposed)) continue;
    const HTMLNode& node = *item.node;
    switch (item.kind) {
      case Item::Kind::rule:
        painter.fillRect(
            QRectF(item.frame.x(), item.frame.y() + kRulePadding, item.frame.width(), 1),
            Theme::border());
        break;
      case Item::Kind::text:
        drawDocument(painter, *item.doc, item.docPos, color, selectionOf(item.doc.get()),
                     exposed);
        break;
      case Item::Kind::chips:
        for (const Item::Chip& c : item.chips) {
          // Pen and brush are set anew for the shapes, since the items share one painter and the
          // one before may have left other values.
          painter.setPen(Qt::NoPen);
          painter.setBrush(c.chip->background);
          painter.drawPath(Shapes::continuousRect(c.rect, c.chip->radius));
          const EdgeInsets& p = c.chip->padding;
          drawDocument(painter, *c.doc, c.rect.topLeft() + QPointF(p.leading, p.top),
                       c.chip->color);
        }
        break;
      case Item::Kind::box: {
        const QPainterPath shape = Shapes::continuousRect(item.boxRect, node.radius);
        if (node.background) {
          painter.setPen(Qt::NoPen);
          painter.setBrush(*node.background);
          painter.drawPath(shape);
        }
        paintItems(painter, item.children, color, selectionOf, exposed);
        if (node.border && node.borderWidth > 0) {
          QPen pen(*node.border, node.borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
          pen.setMiterLimit(10);
          painter.setPen(pen);
          painter.setBrush(Qt::NoBrush);
          painter.drawPath(shape);
        }
        break;
      }
    }
  }
}

// Looks up the address at a point, descending into boxes. The first frame that holds the point
// decides, even when it has no link there. With `textLinks` false only chips answer, which is how
// a tooltip differs from a link. Margins between blocks belong to no frame and give nothing.
std::optional<QString> findAt(const std::vector<HTMLLayout::Item>& items, QPointF p,
                              bool textLinks) {
  using Item = HTMLLayout::Item;
  for (const Item& item : items) {
    if (!item.frame.contains(p)) continue;
    switch (item.kind) {
      case Item::Kind::text:
        if (textLinks) {
          const QString href = item.doc->documentLayout()->anchorAt(p - item.docPos);
          if (!href.isEmpty()) return href;
        }
        return std::nullopt;
      case Item::Kind::chips:
        for (const Item::Chip& c : item.chips)
          if (c.rect.contains(p)) return c.chip->href;
        return std::nullopt;
      case Item::Kind::box:
        return findAt(item.children, p, textLinks);
      case Item::Kind::rule:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

void HTMLLayout::paint(QPainter& painter, const QRectF& exposed) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Collected once for the whole paint, and only when something is selected; with an empty list
  // the lookup below finds no range for any document.
  const std::vector<const Item*> texts = hasSelection() ? paragraphs() : std::vector<const Item*>{};
  const SelectionOf selectionOf = [&](const QTextDocument* doc) -> std::optional<std::pair<int, int>> {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (texts[i]->doc.get() == doc) return selectedRange(int(i));
    }
    return std::nullopt;
  };
  // A null rectangle must stay null, because that means "draw everything". Widening it would give
  // a real area of 48 by 48 around the origin and hide the rest.
  const QRectF area =
      exposed.isNull() ? exposed : exposed.adjusted(-kOverhang, -kOverhang, kOverhang, kOverhang);
  paintItems(painter, items_, color_, selectionOf, area);
  painter.restore();
}

// --- Selection ---------------------------------------------------------------------------

namespace {

// Walks depth first, so the index in the result is the reading order that TextPos::paragraph
// refers to. Changing the order here changes what a selection means.
void collectParagraphs(const std::vector<HTMLLayout::Item>& items, std::vector<const HTMLLayout::Item*>& out) {
  for (const HTMLLayout::Item& item : items) {
    if (item.kind == HTMLLayout::Item::Kind::text && item.doc) out.push_back(&item);
    if (item.kind == HTMLLayout::Item::Kind::box) collectParagraphs(item.children, out);
  }
}

}  // namespace

std::vector<const HTMLLayout::Item*> HTMLLayout::paragraphs() const {
  std::vector<const Item*> out;
  collectParagraphs(items_, out);
  return out;
}

std::optional<HTMLLayout::TextPos> HTMLLayout::textPosAt(QPointF point) const {
  const std::vector<const Item*> texts = paragraphs();
  if (texts.empty()) return std::nullopt;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Item& item = *texts[i];
    // Above this paragraph (in a gap, or above all text): its start.
    if (point.y() < item.frame.top()) return TextPos{int(i), 0};
    if (point.y() < item.frame.bottom()) {
      // The fuzzy hit takes the nearest character for points beside a line; the clamp keeps the
      // result off the closing paragraph mark.
      const int at = item.doc->documentLayout()->hitTest(point - item.docPos, Qt::FuzzyHit);
      return TextPos{int(i), std::clamp(at, 0, lastOffset(*item.doc))};
    }
  }
  // Below the last paragraph: the end of the text, so a drag past the bottom selects to the end.
  return TextPos{int(texts.size()) - 1, lastOffset(*texts.back()->doc)};
}

// Stores the places as given, in either order and unchecked; selectedRange() sorts them, and
// offsets are clamped where they are used.
void HTMLLayout::select(TextPos anchor, TextPos focus) {
  anchor_ = anchor;
  focus_ = focus;
}

void HTMLLayout::selectAll() {
  const std::vector<const Item*> texts = paragraphs();
  if (texts.empty()) return clearSelection();
  // A document whose only paragraph is empty gets two equal places here, which hasSelection()
  // reports as no selection.
  select({0, 0}, {int(texts.size()) - 1, lastOffset(*texts.back()->doc)});
}

void HTMLLayout::clearSelection() {
  anchor_.reset();
  focus_.reset();
}

bool HTMLLayout::hasSelection() const { return anchor_ && focus_ && *anchor_ != *focus_; }

// Places compare by paragraph first, then by offset. From {1, 4} to {3, 2}, paragraph 1 gives 4 to
// the largest int, paragraph 2 gives 0 to the largest int and paragraph 3 gives 0 to 2. Users of
// the range clamp its end to the text.
std::optional<std::pair<int, int>> HTMLLayout::selectedRange(int paragraph) const {
  if (!hasSelection()) return std::nullopt;
  const TextPos from = std::min(*anchor_, *focus_);
  const TextPos to = std::max(*anchor_, *focus_);
  if (paragraph < from.paragraph || paragraph > to.paragraph) return std::nullopt;
  const int start = paragraph == from.paragraph ? from.offset : 0;
  const int end = paragraph == to.paragraph ? to.offset : std::numeric_limits<int>::max();
  return std::pair{start, end};
}

QString HTMLLayout::selectedText() const {
  if (!hasSelection()) return QString();
  const std::vector<const Item*> texts = paragraphs();
  QStringList parts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::optional<std::pair<int, int>> range = selectedRange(int(i));
    if (!range) continue;
    const QTextDocument& doc = *texts[i]->doc;
    // The cursor wants a mutable document but is used here only to read.
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    cursor.setPosition(std::clamp(range->first, 0, lastOffset(doc)));
    cursor.setPosition(std::clamp(range->second, 0, lastOffset(doc)), QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    // Qt returns breaks inside a selection as Unicode separators; they become plain line feeds,
    // the same character that joins the paragraphs.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    parts.append(text);
  }
  return parts.join(QLatin1Char('\n'));
}

std::optional<QString> HTMLLayout::linkAt(QPointF point) const {
  return findAt(items_, point, true);
}

std::optional<QString> HTMLLayout::toolTipAt(QPointF point) const {
  return findAt(items_, point, false);
}
