/*
 * Shows a choice as a wide outlined field with chevrons. A click builds a new menu and pops it up;
 * the picked value goes to choose, which stores it, asks for a repaint, then tells the callback
 * and after it the signal's listeners. setSelection and setOptions only store and repaint, so
 * changes made through them notify nobody. Hovering sets a flag that paintEvent reads for the
 * outline.
 */
#include "ui/rows/LookSelect.h"

#include "base/Theme.h"
#include "ui/controls/ChoiceMenu.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/Paint.h"

#include <QPainter>

namespace {
constexpr int kHeight = 42, kPadX = 12;
}

LookSelect::LookSelect(Options options, const QString& selection, std::function<void(const QString&)> onChange,
                       QWidget* parent)
    : QAbstractButton(parent), options_(std::move(options)), selection_(selection), onChange_(std::move(onChange)) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FocusRing::attach(this, 9);
  connect(this, &QAbstractButton::clicked, this, &LookSelect::popUp);
}

void LookSelect::setOptions(Options options) {
  // The selection stays as it is, even when the new options do not contain it; the title is looked
  // up again at the repaint.
  options_ = std::move(options);
  update();
}

void LookSelect::setSelection(const QString& value) {
  selection_ = value;
  update();
}

QString LookSelect::shownTitle() const { return ChoiceMenu::titleOf(options_, selection_); }

QMenu* LookSelect::buildMenu(QAction** positioning) {
  return ChoiceMenu::build(this, options_, selection_, ChoiceMenu::Anchor::last,
                           [this](const QString& value) { choose(value); }, positioning);
}

void LookSelect::popUp() {
  QAction* at = nullptr;
  QMenu* menu = buildMenu(&at);
  ChoiceMenu::popUp(menu, at);
}

void LookSelect::choose(const QString& value) {
  // Stored before anyone is told, so a callback that calls setSelection has the last word on what
  // is shown. Picking the current entry again notifies too, as nothing is compared here.
  selection_ = value;
  update();
  if (onChange_) onChange_(value);
  emit selectionChanged(value);
}

QSize LookSelect::sizeHint() const {
  const QFontMetrics fm(Paint::font(13));
  // Padding on both sides, the gap of 4 that paintEvent leaves before the chevron, and 16 for the
  // chevron: a title 60 wide gives 60 + 24 + 4 + 16 = 104.
  return QSize(fm.horizontalAdvance(shownTitle()) + 2 * kPadX + 4 + 16, kHeight);
}

// Leaves the title out, so that a long one cannot hold the layout wide; paintEvent cuts it
// instead.
QSize LookSelect::minimumSizeHint() const { return QSize(2 * kPadX + 16, kHeight); }

void LookSelect::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF r = rect();
  Paint::fill(p, r, 9, Theme::surface());
  // Hovered, the outline darkens (lightens in the dark appearance) from its
  // resting 3:1 to the secondary text's contrast.
  Paint::stroke(p, r, 9, hover_ ? Theme::secondary() : Theme::controlBorder());
  const double chevron = Paint::iconSide(10);
  const QRectF chevronBox(r.right() - kPadX - chevron, r.top(), chevron, r.height());
  Paint::icon(p, chevronBox, QStringLiteral("chevron.up.chevron.down"), 10, Theme::dim(),
              Icon::Weight::Semibold);
  // Held at zero for a very narrow field: a width of 30 with a chevron of 12 puts the chevron at
  // 6, and 6 - 4 - 12 = -10 becomes 0.
  const QRectF textBox(kPadX, 0, std::max(0.0, chevronBox.left() - 4 - kPadX), r.height());
  p.setFont(Paint::font(13));
  p.setPen(Theme::text());
  p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             p.fontMetrics().elidedText(shownTitle(), Qt::ElideRight, int(textBox.width())));
}

void LookSelect::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void LookSelect::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}
