/*
 * Paints the shell's small controls by hand and passes pointer and key input on. The widgets hold
 * the little state their drawing needs; a change to it asks for a repaint, and the paint code then
 * reads that state and the colours anew. In the mode picker, clicks, arrow keys and a reader's
 * choice meet in tap(), which only reports the key to the callback; the raised segment moves once
 * setSelection() is called. Flags and logos are drawn by static functions, so they can also be
 * painted without a tile.
 */
#include "shell/ShellWidgets.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "ui/access/Accessibility.h"
#include "ui/access/AccessibleChoices.h"
#include "ui/controls/Busy.h"
#include "ui/controls/Segmented.h"
#include "ui/paint/FocusRing.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "base/Flags.h"

#include <algorithm>
#include <cmath>

FillRect::FillRect(Paint::Color colour, QWidget* parent, double radius)
    : QWidget(parent), colour_(std::move(colour)), radius_(radius) {}

void FillRect::setColour(Paint::Color colour) {
  colour_ = std::move(colour);
  update();
}

void FillRect::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A radius of half the side makes a circle, as for the sidebar's dot of 8 by 8 with radius 4.
  // Without a radius the fill is not antialiased, which keeps a rule of one pixel sharp.
  if (radius_ > 0) {
    Paint::fill(p, rect(), radius_, colour_());
  } else {
    p.fillRect(rect(), colour_());
  }
}

PaintedButton::PaintedButton(Painter painter, QSize size, QWidget* parent)
    : QAbstractButton(parent), painter_(std::move(painter)), hint_(size) {
  setCursor(Qt::ArrowCursor);
  // Neither Tab nor a click moves the focus here, so pressing the button leaves the focus in the
  // field that has it.
  setFocusPolicy(Qt::NoFocus);
}

void PaintedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
  // Runs on every paint and is called unconditionally, so a painter must be given. It receives the
  // button itself, to choose its look by hovered() and the enabled or pressed state of the moment.
  painter_(p, *this);
}

void PaintedButton::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void PaintedButton::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void PaintedButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QAbstractButton::changeEvent(event);
}

QString menuText(const QString& text) {
  QString out = text;
  // A menu takes a single "&" as the mark of a shortcut letter and does not show it. "A & B"
  // becomes "A && B", which the menu shows as "A & B".
  return out.replace(u'&', QStringLiteral("&&"));
}

QString toggleConnectTitle(bool connected) {
  return connected ? L::translate("断开") : L::translate("连接", L::Role::action);
}

FlagTile::FlagTile(QSize size, QWidget* parent) : QWidget(parent) { setFixedSize(size); }

void FlagTile::setRegion(const std::optional<QString>& region) {
  if (region == region_) return;
  region_ = region;
  update();
}

void FlagTile::paintFlag(QPainter& p, const QRectF& box, const std::optional<QString>& region) {
  // The hints and the clip set below must not leak into whatever the caller paints next with the
  // same painter.
  p.save();
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  QImage flag;
  if (const auto image = Flags::image(region)) flag = *image;
  // An absent picture and an empty one both end in the globe.
  if (!flag.isNull()) {
    const QPainterPath clip = Paint::rounded(box, 3);
    p.setClipPath(clip);
    // The picture covers the whole box and keeps its proportions; what sticks out is clipped
    // evenly on both sides. A flag of 60 by 40 in a box of 30 by 30 is scaled to 45 by 30 and
    // loses 7.5 at the left and at the right.
    const QSizeF scaled = QSizeF(flag.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - scaled.width() / 2,
                        box.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    p.drawImage(target, flag);
    // The clip ends before the outline is drawn, or it would cut into the line along the edge.
    p.setClipping(false);
    Paint::stroke(p, box, 3, QColor::fromRgbF(0, 0, 0, 0.13f), 0.5);
  } else {
    Paint::fill(p, box, 3, Theme::accentSoft());
    Paint::icon(p, box, QStringLiteral("globe"), box.height() * 0.62, Theme::secondary());
  }
  p.restore();
}

void FlagTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintFlag(p, rect(), region_);
}

ModePicker::ModePicker(QList<Option> options, double segmentWidth,
                       std::function<void(QString)> onSelect, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      segmentWidth_(segmentWidth),
      onSelect_(std::move(onSelect)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Tab reaches it and the arrow keys choose; a click does not take the focus.
  setFocusPolicy(Qt::TabFocus);
  FocusRing::attach(this, 9);
}

void ModePicker::setOptions(QList<Option> options) {
  // Set again on every refresh of the card.
  if (options == options_) return;
  options_ = std::move(options);
  // The width follows from the number of options, so the layout has to ask for the size hint
  // again.
  updateGeometry();
  update();
}

void ModePicker::setSelection(const QString& key) {
  if (key == selection_) return;
  int from = -1;
  int to = -1;
  // Both positions are searched before selection_ is overwritten, since the old key is needed for
  // the first. A key that no option has leaves its position at -1; it is stored all the same, and
  // no segment is then raised.
  for (int i = 0; i < options_.size(); ++i) {
    if (options_[i].key == selection_) from = i;
    if (options_[i].key == key) to = i;
  }
  selection_ = key;
  update();
  // Comes after the new key is stored, so that an interface asked in response already answers with
  // the new choice.
  Accessibility::choiceChanged(this, from, to);
}

// The track has an inset of 3 on each side. With segments 80 wide, segment 2 starts at 163; all of
// them span 3 to 35 of the height of 38.
QRectF ModePicker::segmentRect(int index) const { return QRectF(3 + index * segmentWidth_, 3, segmentWidth_, 32); }

void ModePicker::tap(const QString& key) {
  // The selection is not changed here: until setSelection() confirms the key, the old segment
  // stays raised, and a second tap on the new one reports it again.
  if (!Busy::pressable(this) || key == selection_) return;
  if (onSelect_) onSelect_(key);
}

QSize ModePicker::sizeHint() const {
  // The 6 is the inset on both sides. Rounding up keeps the last segment whole: three segments of
  // 70.5 need 217.5 and get 218.
  return {int(std::ceil(segmentWidth_ * options_.size() + 6)), 38};
}

void ModePicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  if (!Busy::pressable(this)) p.setOpacity(0.45);
  const QRectF track = QRectF(rect());
  Paint::fill(p, track, 9, Theme::bg());
  Paint::stroke(p, track, 9, Theme::border());
  for (int i = 0; i < options_.size(); ++i) {
    const QRectF seg = segmentRect(i);
    const bool selected = options_[i].key == selection_;
    if (selected) Paint::fill(p, seg, 7, Theme::surface());
    p.setPen(selected ? Theme::link() : Theme::secondary());
    Segmented::drawLabel(p, seg, options_[i].label, selected);
  }
}

void ModePicker::mouseReleaseEvent(QMouseEvent* event) {
  // Measured from the first segment, as in segmentRect(). With segments 80 wide, a release at 170
  // gives 167 and so segment 2. Rounding down matters at the left edge: -2 gives -1, which is
  // refused, where plain truncation would give segment 0.
  const double x = event->position().x() - 3;
  const int i = int(std::floor(x / segmentWidth_));
  if (x >= 0 && i >= 0 && i < options_.size() && event->position().y() >= 0 &&
      event->position().y() <= height()) {
    tap(options_[i].key);
  }
}

void ModePicker::keyPressEvent(QKeyEvent* event) {
  const int step = Segmented::arrowStep(event);
  // Other keys go to the base class, which lets them travel on to the parent.
  if (step == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  int current = -1;
  for (int i = 0; i < options_.size(); ++i)
    if (options_[i].key == selection_) current = i;
  // Without a valid selection either arrow picks the first option. The ends do not wrap: from the
  // last of two options, a step of 1 gives 2, which is out of range and does nothing.
  const int next = current < 0 ? 0 : current + step;
  if (next >= 0 && next < options_.size()) tap(options_[next].key);
}

void ModePicker::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  AccessibleChoices::focusChosenSoon(this);
}

void ModePicker::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}

LogoTile::LogoTile(AppModel& m, double size, QWidget* parent) : QWidget(parent), m_(m) {
  setFixedSize(int(size), int(size));
  // The tile keeps no copy of logo or name, so a repaint is enough to show new ones. The empty
  // overload picks the update() without arguments.
  connect(&m_, &AppModel::logoChanged, this, qOverload<>(&QWidget::update));
  connect(&m_, &AppModel::helloChanged, this, qOverload<>(&QWidget::update));
  connect(&m_, &AppModel::infoChanged, this, qOverload<>(&QWidget::update));
}

void LogoTile::paintLogo(QPainter& p, const QRectF& box, const QImage& logo, const QString& name) {
  p.save();
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                   QPainter::TextAntialiasing);
  // The width stands for both sides, so the box should be square. A side of 32 gives a corner
  // radius of 7.68 and a letter of size 16.
  const double side = box.width();
  p.setClipPath(Paint::rounded(box, side * 0.24));
  if (!logo.isNull()) {
    const QSizeF scaled = QSizeF(logo.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                       scaled.width(), scaled.height()),
                logo);
  } else {
    p.fillRect(box, Theme::cta());
    p.setPen(Theme::onCta());
    p.setFont(Paint::font(side * 0.5, QFont::Bold));
    // A character outside the basic plane takes two UTF-16 units; cutting after the first would
    // leave half a character, so a leading high surrogate takes two. The test for an empty name
    // comes first because at(0) needs a character to read.
    p.drawText(box, Qt::AlignCenter, name.left(name.isEmpty() || !name.at(0).isHighSurrogate() ? 1 : 2));
  }
  p.restore();
}

void LogoTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintLogo(p, rect(), m_.logo(), m_.appName());
}
