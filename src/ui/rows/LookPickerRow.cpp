/*
 * Shows the current choice as a button and offers the options in a menu. A click runs popUp, which
 * builds a fresh menu from the options and the current selection, and a picked entry comes back
 * through choose to the callback. The picker leaves its own selection untouched there, so the
 * shown title changes only once setSelection is called. The row forwards setSelection to the
 * picker it holds.
 */
#include "ui/rows/LookPickerRow.h"

#include "base/Theme.h"
#include "ui/controls/ChoiceMenu.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/Paint.h"
#include "ui/rows/LookRowIcon.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr int kGap = 4;
QFont pickerFont() { return Paint::font(13); }
}  // namespace

MenuPicker::MenuPicker(Options options, const QString& selection, std::function<void(const QString&)> onChange,
                       QWidget* parent)
    : QAbstractButton(parent), options_(std::move(options)), selection_(selection), onChange_(std::move(onChange)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  FocusRing::attach(this, 4);
  connect(this, &QAbstractButton::clicked, this, &MenuPicker::popUp);
}

void MenuPicker::setSelection(const QString& value) {
  selection_ = value;
  // The size hint depends on the shown title and the size policy is Fixed, so a new title needs a
  // new layout as well as a repaint.
  updateGeometry();
  update();
}

QString MenuPicker::shownTitle() const { return ChoiceMenu::titleOf(options_, selection_); }

QMenu* MenuPicker::buildMenu(QAction** positioning) {
  return ChoiceMenu::build(this, options_, selection_, ChoiceMenu::Anchor::first,
                           [this](const QString& value) { choose(value); }, positioning);
}

void MenuPicker::popUp() {
  QAction* at = nullptr;
  QMenu* menu = buildMenu(&at);
  ChoiceMenu::popUp(menu, at);
}

void MenuPicker::choose(const QString& value) {
  if (value == selection_) return;
  // selection_ still holds the old value during the call, so an owner that refuses the change has
  // nothing to undo.
  if (onChange_) onChange_(value);
}

QSize MenuPicker::sizeHint() const {
  const QFontMetrics fm(pickerFont());
  // Title, gap, chevron and 4 spare pixels, which also absorb the fractions cut by int(): a title
  // 50 wide with a chevron of 12 gives 50 + 4 + 12 + 4 = 70. The font and chevron size must match
  // those in paintEvent, or the title could be cut at its natural width.
  return QSize(fm.horizontalAdvance(shownTitle()) + kGap + int(Paint::iconSide(10)) + 4, std::max(fm.height(), 22));
}

void MenuPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!isEnabled()) p.setOpacity(0.45);
  const double chevron = Paint::iconSide(10);
  p.setFont(pickerFont());
  p.setPen(Theme::text());
  // The title ends kGap before the chevron; spare width falls to its left, and a narrower button
  // cuts its end.
  const QRectF textBox(0, 0, width() - chevron - kGap, height());
  p.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
             p.fontMetrics().elidedText(shownTitle(), Qt::ElideRight, int(textBox.width())));
  Paint::icon(p, QRectF(width() - chevron, 0, chevron, height()), QStringLiteral("chevron.up.chevron.down"), 10,
              Theme::secondary(), Icon::Weight::Semibold);
}

LookPickerRow::LookPickerRow(const QString& icon, const QString& title, const QString& selection,
                             MenuPicker::Options options, std::function<void(const QString&)> onChange,
                             QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);
  row->addWidget(new LookRowIcon(icon, Theme::link));
  row->addWidget(new TextLabel(title, 14, QFont::DemiBold, Theme::text), 1);
  picker_ = new MenuPicker(std::move(options), selection, std::move(onChange));
  // The visible title is a separate label, so the picker needs it as its own accessible name.
  picker_->setAccessibleName(title);
  row->addWidget(picker_);
}

void LookPickerRow::setSelection(const QString& value) { picker_->setSelection(value); }
