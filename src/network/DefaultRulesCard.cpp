/*
 * Shows a list of rule lines in one widget whose height is fixed by its content. setRows stores
 * the rows, sets that height and asks for a repaint; paintEvent then finds the exposed rows by
 * division, which works only because the rows are all equally tall. contentHeight and paintEvent
 * must count rows, dividers and note alike.
 */
#include "network/DefaultRulesCard.h"

#include "base/L.h"
#include "base/Theme.h"
#include "ui/paint/Card.h"
#include "ui/paint/Paint.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kPadX = 16;
constexpr int kPadY = 6;
constexpr int kRowPad = 8;
constexpr int kDivider = 1;
}  // namespace

DefaultRulesCard::DefaultRulesCard(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int DefaultRulesCard::rowHeight() { return kRowPad + RuleLineView::contentHeight() + kRowPad; }

int DefaultRulesCard::noteHeight() { return kRowPad + QFontMetrics(Paint::font(12)).height() + kRowPad; }

int DefaultRulesCard::contentHeight() const {
  const int n = int(rows_.size());
  // Dividers lie only between rows: three rows of 36 take 3 * 36 + 2 = 110. The max keeps an empty
  // list from counting -1 dividers.
  int height = n * rowHeight() + std::max(0, n - 1) * kDivider;
  if (cut_) height += noteHeight();
  return height;
}

void DefaultRulesCard::setRows(QList<Row> rows, bool cut) {
  rows_ = std::move(rows);
  cut_ = cut;
  setFixedHeight(2 * kPadY + contentHeight());
  updateGeometry();
  update();
}

QSize DefaultRulesCard::sizeHint() const { return {400, 2 * kPadY + contentHeight()}; }

QSize DefaultRulesCard::minimumSizeHint() const { return {0, 2 * kPadY + contentHeight()}; }

void DefaultRulesCard::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  Card::paintSurface(p, rect(), 16);
  const int stride = rowHeight() + kDivider;
  const QRect exposed = event->rect();
  // With a stride of 37, an exposed band from y 80 to 150 gives 74 / 37 = 2 and 144 / 37 = 3, so
  // rows 2 and 3 are painted. An empty list makes last -1 and the loop does not run.
  const int first = std::max(0, (exposed.top() - kPadY) / stride);
  const int last = std::min(int(rows_.size()) - 1, (exposed.bottom() - kPadY) / stride);
  const double inner = width() - 2 * kPadX;
  for (int i = first; i <= last; ++i) {
    const double top = kPadY + i * stride;
    if (i > 0) p.fillRect(QRectF(kPadX, top - kDivider, inner, kDivider), Theme::border());
    p.setOpacity(rows_[i].dimmed ? 0.55 : 1.0);
    RuleLineView::paint(p, QRectF(kPadX, top + kRowPad, inner, RuleLineView::contentHeight()),
                        rows_[i].fields);
  }
  // A dimmed last row would otherwise fade the note and the outline too.
  p.setOpacity(1.0);
  if (cut_) {
    // No divider follows the last row, so its pixel is taken back: three rows of stride 37 put the
    // note at 6 + 111 - 1 = 116.
    const double top = kPadY + rows_.size() * stride - (rows_.isEmpty() ? 0 : kDivider);
    p.setFont(Paint::font(12));
    p.setPen(Theme::secondary());
    p.drawText(QRectF(kPadX, top, inner, noteHeight()), Qt::AlignLeft | Qt::AlignVCenter,
               L::translate(QStringLiteral("仅显示前 300 条")));
  }
  Card::paintOutline(p, rect(), 16);
}
