#include "shell/ShellWidgets.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "ui/access/Accessibility.h"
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

TextLine::TextLine(double pt, QFont::Weight weight, Paint::Color colour, QWidget* parent)
    : QWidget(parent), pt_(pt), weight_(weight), colour_(std::move(colour)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLine::setText(const QString& text) {
  if (text == text_) return;
  const std::optional<int> before = advance_;
  text_ = text;
  advance_.reset();
  elided_.reset();
  // A text as wide as the last (a rate's tabular digits every second) asks
  // for no layout pass up the window, only for its own repaint.
  if (!before || advance() != *before) updateGeometry();
  update();
  Accessibility::nameChanged(this);
}

void TextLine::setColour(Paint::Color colour) {
  colour_ = std::move(colour);
  update();
}

void TextLine::setFontSpec(double pt, QFont::Weight weight) {
  if (pt == pt_ && weight == weight_) return;
  pt_ = pt;
  weight_ = weight;
  font_.reset();
  remeasure();
}

void TextLine::setUnderline(bool on) {
  if (on == underline_) return;
  underline_ = on;
  font_.reset();
  update();
}

void TextLine::setMaxWidth(int width) {
  maxWidth_ = width;
  updateGeometry();
}

void TextLine::setTabularDigits(bool on) {
  if (on == tabular_) return;
  tabular_ = on;
  remeasure();
}

void TextLine::setBackground(Paint::Color colour) {
  background_ = std::move(colour);
  setAttribute(Qt::WA_OpaquePaintEvent, bool(background_));
  update();
}

void TextLine::remeasure() {
  advance_.reset();
  elided_.reset();
  updateGeometry();
  update();
}

const QFont& TextLine::font() const {
  if (!font_) {
    font_ = Paint::font(pt_, weight_);
    font_->setUnderline(underline_);
  }
  return *font_;
}

void TextLine::changeEvent(QEvent* event) {
  // The fonts follow the application's.
  if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange) {
    font_.reset();
    remeasure();
  }
  QWidget::changeEvent(event);
}

int TextLine::advance() const {
  // Measured once per text: a long text from the core costs its shaping once,
  // not on every layout pass.
  if (!advance_) {
    const double width = tabular_ ? Paint::tabularWidth(digits_, font(), text_)
                                  : QFontMetricsF(font()).horizontalAdvance(text_);
    advance_ = int(std::ceil(width));
  }
  return *advance_;
}

const QString& TextLine::shownAt(int width) const {
  if (!elided_ || elided_->first != width) {
    const QString shown = advance() <= width ? text_ : QFontMetrics(font()).elidedText(text_, Qt::ElideRight, width);
    elided_.emplace(width, shown);
  }
  return elided_->second;
}

QSize TextLine::sizeHint() const {
  const QFontMetrics fm(font());
  int w = advance() + 1;
  if (maxWidth_ > 0) w = std::min(w, maxWidth_);
  const QMargins m = contentsMargins();
  return {w + m.left() + m.right(), fm.height() + m.top() + m.bottom()};
}

QSize TextLine::minimumSizeHint() const {
  const QFontMetrics fm(font());
  const QMargins m = contentsMargins();
  return {std::min(sizeHint().width(), widestMinimumWidth()), fm.height() + m.top() + m.bottom()};
}

int TextLine::widestMinimumWidth() const {
  return QFontMetrics(font()).horizontalAdvance(QStringLiteral("…")) * 3;
}

void TextLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (background_) p.fillRect(rect(), background_());
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font());
  p.setPen(colour_ ? colour_() : palette().color(QPalette::WindowText));
  const QRect box = contentsRect();
  if (tabular_ && advance() <= box.width()) {
    Paint::drawTabular(p, digits_, box, alignment_, text_);
    return;
  }
  p.drawText(box, int(alignment_), shownAt(box.width()));
}

FillRect::FillRect(Paint::Color colour, QWidget* parent, double radius)
    : QWidget(parent), colour_(std::move(colour)), radius_(radius) {}

void FillRect::setColour(Paint::Color colour) {
  colour_ = std::move(colour);
  update();
}

void FillRect::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (radius_ > 0) {
    Paint::fill(p, rect(), radius_, colour_());
  } else {
    p.fillRect(rect(), colour_());
  }
}

PaintedButton::PaintedButton(Painter painter, QSize size, QWidget* parent)
    : QAbstractButton(parent), painter_(std::move(painter)), hint_(size) {
  setCursor(Qt::ArrowCursor);
  setFocusPolicy(Qt::NoFocus);
}

void PaintedButton::setFixedHint(QSize size) {
  hint_ = size;
  updateGeometry();
}

void PaintedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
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
  p.save();
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  QImage flag;
  if (const auto image = Flags::image(region)) flag = *image;
  if (!flag.isNull()) {
    const QPainterPath clip = Paint::rounded(box, 3);
    p.setClipPath(clip);
    const QSizeF scaled = QSizeF(flag.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - scaled.width() / 2,
                        box.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    p.drawImage(target, flag);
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
  updateGeometry();
  update();
}

void ModePicker::setSelection(const QString& key) {
  if (key == selection_) return;
  int from = -1;
  int to = -1;
  for (int i = 0; i < options_.size(); ++i) {
    if (options_[i].key == selection_) from = i;
    if (options_[i].key == key) to = i;
  }
  selection_ = key;
  update();
  Accessibility::choiceChanged(this, from, to);
}

QRectF ModePicker::segmentRect(int index) const { return QRectF(3 + index * segmentWidth_, 3, segmentWidth_, 32); }

void ModePicker::tap(const QString& key) {
  if (!isEnabled() || key == selection_) return;
  if (onSelect_) onSelect_(key);
}

QSize ModePicker::sizeHint() const {
  return {int(std::ceil(segmentWidth_ * options_.size() + 6)), 38};
}

void ModePicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  if (!isEnabled()) p.setOpacity(0.45);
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
  const double x = event->position().x() - 3;
  const int i = int(std::floor(x / segmentWidth_));
  if (x >= 0 && i >= 0 && i < options_.size() && event->position().y() >= 0 &&
      event->position().y() <= height()) {
    tap(options_[i].key);
  }
}

void ModePicker::keyPressEvent(QKeyEvent* event) {
  const int step = Segmented::arrowStep(event);
  if (step == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  int current = -1;
  for (int i = 0; i < options_.size(); ++i)
    if (options_[i].key == selection_) current = i;
  const int next = current < 0 ? 0 : current + step;
  if (next >= 0 && next < options_.size()) tap(options_[next].key);
}

void ModePicker::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}

LogoTile::LogoTile(AppModel& m, double size, QWidget* parent) : QWidget(parent), m_(m) {
  setFixedSize(int(size), int(size));
  connect(&m_, &AppModel::logoChanged, this, qOverload<>(&QWidget::update));
  connect(&m_, &AppModel::helloChanged, this, qOverload<>(&QWidget::update));
  connect(&m_, &AppModel::infoChanged, this, qOverload<>(&QWidget::update));
}

void LogoTile::paintLogo(QPainter& p, const QRectF& box, const QImage& logo, const QString& name) {
  p.save();
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                   QPainter::TextAntialiasing);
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
    p.drawText(box, Qt::AlignCenter, name.left(name.isEmpty() || !name.at(0).isHighSurrogate() ? 1 : 2));
  }
  p.restore();
}

void LogoTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintLogo(p, rect(), m_.logo(), m_.appName());
}
