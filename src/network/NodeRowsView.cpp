/*
 * Lays out, paints and drives a list of rows in one widget, by arithmetic on a row height instead
 * of child widgets. Painting, hit testing and the screen reader's rectangles rest on the same
 * stride, row height plus divider, so they agree on where a row lies. A click, Space and the
 * reader's action leave the checks as they are and emit toggled; the checks change when setPicked
 * is called with a new set. A row's second line and region are looked up once and then kept.
 */
#include "network/NodeRowsView.h"

#include "base/Format.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "shell/ShellWidgets.h"
#include "ui/access/ReaderEvents.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/Paint.h"

#include <QAccessibleActionInterface>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// The line between two rows belongs to neither, so a click on it hits no row.
constexpr int kDivider = 1;

struct Metrics {
  int padX, padY;
  QSizeF flag;
  double namePt, subPt;
  QFont::Weight nameWeight;
  int lineGap;
};

// The focus ring of the current row runs along the inside of the row's edge:
// a pick row's check box keeps clear of it, and a held row lines up with it.
constexpr int kRingRoom = 8;

Metrics metricsOf(NodeRowsView::Look look) {
  if (look == NodeRowsView::Look::numbered) return {16, 10, {22, 16}, 14, 12, QFont::Normal, 2};
  return {kRingRoom, 6, {20, 14}, 13, 11, QFont::Medium, 1};
}

}  // namespace

// The tags are const, so the row count that sets the height is settled here. Only a pick list
// tracks the mouse with no button down, for its hover, and an empty one stays out of the Tab
// order.
NodeRowsView::NodeRowsView(AppModel& m, Look look, QList<QString> tags, SubText sub, QWidget* parent)
    : QWidget(parent), m_(m), look_(look), tags_(std::move(tags)), sub_(std::move(sub)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(contentHeight());
  setMouseTracking(look_ == Look::pick);
  if (look_ == Look::pick) {
    setCursor(Qt::PointingHandCursor);
    if (!tags_.isEmpty()) setFocusPolicy(Qt::StrongFocus);
  }
}

// Emits no toggled, so a handler of that signal can call it. The new set is stored before a reader
// is told, and only tags whose check changed are reported: from {A, B} to {B, C} that is A and C.
void NodeRowsView::setPicked(const QSet<QString>& picked) {
  if (picked == picked_) return;
  const QSet<QString> before = std::exchange(picked_, picked);
  update();
  if (!Accessibility::listening()) return;
  QAccessible::State changed;
  changed.checked = true;
  for (const QSet<QString>& side : {before - picked_, picked_ - before}) {
    for (const QString& tag : side) Accessibility::recordStateChanged(this, tags_.indexOf(tag), changed);
  }
}

AccessibleRecords::Spoken NodeRowsView::spokenRecord(qsizetype index) const {
  if (index < 0 || index >= tags_.size()) return {};
  const int row = int(index);
  QStringList lines;
  if (look_ == Look::numbered) lines.append(QString::number(row + 1));
  lines.append(Format::displayName(tags_.at(row)));
  if (const QString sub = subOf(row); !sub.isEmpty()) lines.append(sub);
  Spoken spoken;
  spoken.name = SpokenText::join(lines);
  if (look_ == Look::pick) spoken.checked = picked_.contains(tags_.at(row));
  // A tag another rule holds cannot be picked here.
  spoken.disabled = look_ == Look::held;
  return spoken;
}

QStringList NodeRowsView::recordActions(qsizetype) const {
  if (look_ != Look::pick) return {};
  return {QAccessibleActionInterface::toggleAction()};
}

// Takes the same way as a click, through the signal, but leaves the keyboard's current row where
// it is.
void NodeRowsView::doRecordAction(qsizetype index, const QString& action) {
  if (look_ == Look::pick && action == QAccessibleActionInterface::toggleAction() && index >= 0 &&
      index < tags_.size())
    emit toggled(tags_.at(index));
}

// A row Space checks and unchecks is a check box, whose change a reader speaks.
QAccessible::Role NodeRowsView::recordRole() const {
  return look_ == Look::pick ? QAccessible::CheckBox : QAccessible::ListItem;
}

// The taller of text block and flag decides, plus the padding twice. In the numbered look, text
// lines of 19 and 16 with the gap of 2 make 37, more than the flag's 16, so the row is 57 high.
int NodeRowsView::rowHeight() const {
  const Metrics k = metricsOf(look_);
  const int lines = QFontMetrics(Paint::font(k.namePt, k.nameWeight)).height() + k.lineGap +
                    QFontMetrics(Paint::font(k.subPt)).height();
  return 2 * k.padY + std::max(lines, int(k.flag.height()));
}

// Dividers lie only between rows: three rows have two. The max keeps an empty list at 0 instead of
// -1.
int NodeRowsView::contentHeight() const {
  const int n = int(tags_.size());
  return n * rowHeight() + std::max(0, n - 1) * kDivider;
}

QRect NodeRowsView::rowRect(int row) const {
  return QRect(0, row * (rowHeight() + kDivider), width(), rowHeight());
}

std::optional<int> NodeRowsView::rowAt(const QPoint& point) const {
  // A negative y must be refused first: integer division rounds toward zero, so a point just above
  // the list would count as row 0.
  if (point.y() < 0 || point.x() < 0 || point.x() >= width()) return std::nullopt;
  const int stride = rowHeight() + kDivider;
  const int row = point.y() / stride;
  // With rows 50 high the stride is 51: y 50 is the divider under row 0 and gives nothing, y 51 is
  // the top of row 1.
  if (row >= tags_.size() || point.y() - row * stride >= rowHeight()) return std::nullopt;
  return row;
}

// The returned reference points into the hash, so use it before another row is looked up, as an
// insertion can move the entries. A tag without a node is cached too, with no region.
const NodeRowsView::Known& NodeRowsView::known(int row) const {
  auto it = known_.constFind(row);
  if (it != known_.constEnd()) return *it;
  const QString& tag = tags_.at(row);
  const std::optional<NodeMeta> node = m_.nodeMeta(tag);
  return *known_.insert(row, Known{sub_ ? sub_(tag) : QString(), node ? node->region : std::nullopt});
}

QString NodeRowsView::subOf(int row) const { return known(row).sub; }

QRect NodeRowsView::checkRect(int row) const {
  if (look_ != Look::pick) return {};
  const Metrics k = metricsOf(look_);
  const QRectF inner = QRectF(rowRect(row)).adjusted(k.padX, k.padY, -k.padX, -k.padY);
  const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
  return QRect(int(inner.left()), int(inner.center().y() - side / 2.0), side, side);
}

QSize NodeRowsView::sizeHint() const { return {360, contentHeight()}; }

// A width of 0 lets the layout make the list as narrow as it likes; the texts are then elided.
QSize NodeRowsView::minimumSizeHint() const { return {0, contentHeight()}; }

void NodeRowsView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  const int stride = rowHeight() + kDivider;
  // Only rows the exposed area touches are painted: at a stride of 51, an area from y 100 to 210
  // takes rows 1 to 4. For an empty list last is -1 and the loop does not run.
  const int first = std::max(0, event->rect().top() / stride);
  const int last = std::min(int(tags_.size()) - 1, event->rect().bottom() / stride);
  for (int row = first; row <= last; ++row) {
    if (row > 0) p.fillRect(QRect(0, row * stride - kDivider, width(), kDivider), Theme::border());
    paintRow(p, row, rowRect(row));
  }
  // Drawn after the rows, so that no row's hover fill covers the ring.
  if (current_ && FocusRing::shows(this)) {
    FocusRing::draw(p, QRectF(rowRect(*current_)).adjusted(1, 1, -1, -1), 6);
  }
}

void NodeRowsView::paintRow(QPainter& p, int row, const QRect& box) {
  const Metrics k = metricsOf(look_);
  const QString& tag = tags_.at(row);
  // The save and restore keep a held row's opacity from carrying over to what is painted next.
  p.save();
  if (look_ == Look::pick && hover_ == row) p.fillRect(box, Theme::accentSoft());
  if (look_ == Look::held) p.setOpacity(0.55);
  double x = box.left() + k.padX;
  const QRectF inner = QRectF(box).adjusted(k.padX, k.padY, -k.padX, -k.padY);
  if (look_ == Look::pick) {
    const QRect check = checkRect(row);
    WindowsCheck::paintBox(p, QRectF(check), picked_.contains(tag), true);
    // QRect::right() is the last pixel inside, hence the 1 before the gap of 10: a box 16 wide at
    // x 8 has right() 23, and the flag starts at 34.
    x = check.right() + 1 + 10;
  } else if (look_ == Look::numbered) {
    p.setFont(Paint::font(12));
    p.setPen(Theme::secondary());
    p.drawText(QRectF(x, inner.top(), 22, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(row + 1));
    x += 22 + 12;
  }
  const QRectF flag(x, inner.center().y() - k.flag.height() / 2, k.flag.width(), k.flag.height());
  FlagTile::paintFlag(p, flag, known(row).region);
  x = flag.right() + (look_ == Look::numbered ? 12 : 10);

  const QFont nameFont = Paint::font(k.namePt, k.nameWeight);
  const QFont subFont = Paint::font(k.subPt);
  const int nameHeight = QFontMetrics(nameFont).height();
  const int subHeight = QFontMetrics(subFont).height();
  // Name and second line are centred as one block. The second line's height counts even when it is
  // empty, so names sit at the same height in each row.
  const double top = inner.center().y() - (nameHeight + k.lineGap + subHeight) / 2.0;
  const double textWidth = std::max(0.0, inner.right() - x);
  p.setFont(nameFont);
  p.setPen(Theme::text());
  p.drawText(QRectF(x, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(nameFont).elidedText(Format::displayName(tag), Qt::ElideRight, int(textWidth)));
  p.setFont(subFont);
  p.setPen(Theme::secondary());
  p.drawText(QRectF(x, top + nameHeight + k.lineGap, textWidth, subHeight), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(subFont).elidedText(subOf(row), Qt::ElideRight, int(textWidth)));
  p.restore();
}

void NodeRowsView::mouseMoveEvent(QMouseEvent* event) {
  const std::optional<int> row = rowAt(event->position().toPoint());
  // Moves within one row repaint nothing; otherwise just the row left and the row entered are
  // repainted.
  if (row == hover_) return;
  if (hover_) update(rowRect(*hover_));
  hover_ = row;
  if (hover_) update(rowRect(*hover_));
}

void NodeRowsView::leaveEvent(QEvent* event) {
  if (hover_) update(rowRect(*hover_));
  hover_.reset();
  QWidget::leaveEvent(event);
}

void NodeRowsView::mouseReleaseEvent(QMouseEvent* event) {
  if (look_ != Look::pick || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  if (const std::optional<int> row = rowAt(event->position().toPoint())) {
    // The arrow keys go on from the clicked row.
    current_ = row;
    emit toggled(tags_.at(*row));
  }
}

void NodeRowsView::keyPressEvent(QKeyEvent* event) {
  const int n = int(tags_.size());
  // Keys pressed with Ctrl, Alt or Meta go to the base class, which passes them on to the parent.
  // The check for an empty list also protects the clamp in moveCurrent.
  if (look_ != Look::pick || n == 0 ||
      event->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  const int at = current_.value_or(0);
  // The visible region is what the scroll area leaves in sight: 300 pixels at a stride of 51 make
  // a page of 5 rows, and a very small one still moves by 1.
  const int page = std::max(1, visibleRegion().boundingRect().height() / (rowHeight() + kDivider));
  switch (event->key()) {
    case Qt::Key_Up: moveCurrent(at - 1); return;
    case Qt::Key_Down: moveCurrent(at + 1); return;
    case Qt::Key_Home: moveCurrent(0); return;
    case Qt::Key_End: moveCurrent(n - 1); return;
    case Qt::Key_PageUp: moveCurrent(at - page); return;
    case Qt::Key_PageDown: moveCurrent(at + page); return;
    case Qt::Key_Space:
      // Holding Space down toggles once instead of flipping the check over and over.
      if (event->isAutoRepeat()) return;
      current_ = at;
      showRow(at);
      emit toggled(tags_.at(at));
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

// Needs at least one row, as the clamp's upper bound would otherwise be below 0. Up on the first
// row and Page Down near the end stop at the edge.
void NodeRowsView::moveCurrent(int row) {
  row = std::clamp(row, 0, int(tags_.size()) - 1);
  if (current_) update(rowRect(*current_));
  current_ = row;
  update(rowRect(row));
  showRow(row);
  Accessibility::recordFocused(this, row);
}

// The dialog's form scrolls: the current row comes into sight there.
void NodeRowsView::showRow(int row) {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(w);
    // A scroll area counts only if this list lies inside its content; the nearest such one is
    // scrolled and the search ends.
    if (!area || !area->widget() || !area->widget()->isAncestorOf(this)) continue;
    const QRect box = rowRect(row);
    const QPoint centre = mapTo(area->widget(), box.center());
    // The margin reaches from the row's centre past its edges: for a row 50 high, 33 pixels up and
    // down show it whole with 8 to spare.
    area->ensureVisible(centre.x(), centre.y(), 0, box.height() / 2 + 8);
    return;
  }
}

void NodeRowsView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (!current_ && !tags_.isEmpty()) current_ = 0;
  const Qt::FocusReason reason = event->reason();
  // Focus from a click does not scroll: that would shift the rows between press and release, and
  // the release would hit another one.
  if (current_ && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) showRow(*current_);
  update();
  // The current row is the reader's focus, so that Space is heard to check
  // or uncheck it; it follows the list's own focus event, which Qt sends
  // once this returns.
  if (current_ && Accessibility::listening()) {
    QPointer<NodeRowsView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
          // The current row is read when the queued call runs, so a move made in between is the
          // one reported.
          if (self && self->current_) Accessibility::recordFocused(self, *self->current_);
        },
        Qt::QueuedConnection);
  }
}

void NodeRowsView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}
