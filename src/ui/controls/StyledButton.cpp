/*
 * Measures and paints a push button from a ButtonLook. The size hints, heightForWidth() and
 * paintEvent() share labelFont(), iconWidth() and the look's padding, so a change to one of these
 * must suit both measuring and painting. The look's colours are functions called at each paint.
 * Hover, press and the Busy state are combined in a few small methods that paintEvent() reads.
 */
#include "ui/controls/StyledButton.h"

#include "ui/controls/Busy.h"
#include "ui/paint/FocusRing.h"

#include <QEnterEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

StyledButton::StyledButton(const QString& text, ButtonLook look, QWidget* parent)
    : QAbstractButton(parent) {
  setText(text);
  setLook(std::move(look));
  setCursor(Qt::ArrowCursor);
  setAttribute(Qt::WA_Hover);
}

StyledButton::StyledButton(const QString& text, ButtonLook look, std::function<void()> action, QWidget* parent)
    : StyledButton(text, std::move(look), parent) {
  // An empty function is not connected, since calling one throws. The lambda keeps its own copy of
  // the action.
  if (action) connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

StyledButton* StyledButton::framed(const QString& text, ButtonLook look, int height, std::function<void()> action) {
  look.minHeight = height;
  // Created without a parent, so the caller has to place it in a layout or give it one. The look's
  // minimum height matches the fixed height, which keeps the size hint in agreement.
  auto* button = new StyledButton(text, std::move(look), std::move(action));
  button->setFixedHeight(height);
  return button;
}

void StyledButton::setLook(ButtonLook look) {
  look_ = std::move(look);
  // A full button takes spare width, a wrapping one can also be made narrower than its hint, and
  // others keep their hint's width.
  QSizePolicy policy(look_.full ? QSizePolicy::Expanding : look_.wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                     look_.wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  policy.setHeightForWidth(look_.wraps);
  setSizePolicy(policy);
  // A bare text (a link) gets a rounded ring all the same.
  FocusRing::attach(this, std::max(look_.radius, 4.0));
  // Otherwise a hover begun under the old look would stay drawn until the pointer left.
  if (!look_.tracksHover) hover_ = false;
  updateGeometry();
  update();
}

void StyledButton::setIconSymbol(const QString& symbol, double pt, Icon::Weight weight, double gap) {
  symbol_ = symbol;
  iconPt_ = pt;
  iconWeight_ = weight;
  iconGap_ = gap;
  updateGeometry();
  update();
}

double StyledButton::iconPt() const { return iconPt_ > 0 ? iconPt_ : labelFont().pixelSize(); }

// The icon and its gap before the text, nothing without an icon.
double StyledButton::iconWidth() const {
  if (symbol_.isEmpty()) return 0;
  return Paint::iconSide(iconPt()) + (text().isEmpty() ? 0 : iconGap_);
}

QFont StyledButton::labelFont() const {
  // A look without a size uses the widget's own font, which is why changeEvent() lays out again on
  // a font change.
  if (look_.pt <= 0) return font();
  return Paint::font(look_.pt, look_.weight);
}

// A busy button shows neither hover nor press, as a disabled one.
bool StyledButton::highlighted() const {
  return (hover_ || isDown()) && !Busy::is(this);
}

double StyledButton::backgroundOpacity() const {
  // A look with a hover fill changes its colour in backgroundColor() instead; the opacity changes
  // only where there is none.
  return highlighted() && !look_.hoverFill ? look_.hoverFillOpacity : 1.0;
}

double StyledButton::controlOpacity() const {
  return !Busy::pressable(this) && look_.dimsWhenDisabled ? 0.45 : 1.0;
}

QColor StyledButton::backgroundColor() const {
  if (!look_.fill) return Qt::transparent;
  return highlighted() && look_.hoverFill ? look_.hoverFill() : look_.fill();
}

QSize StyledButton::sizeHint() const {
  const QFontMetrics fm(labelFont());
  double w = fm.horizontalAdvance(text()) + iconWidth();
  w = std::max(w + 2 * look_.padX, look_.minWidth);
  // The look's minimums apply after the padding: a text 60 wide with 12 each side needs 84, but a
  // minimum of 100 wins.
  const double h = std::max<double>(fm.height() + 2 * look_.padY, look_.minHeight);
  return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

QSize StyledButton::minimumSizeHint() const {
  if (look_.wraps) {
    // Down to its longest word: the rest goes onto further lines.
    const QFontMetrics fm(labelFont());
    int word = 0;
    for (const QString& part : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
      word = std::max(word, fm.horizontalAdvance(part));
    const double w = std::max(word + iconWidth() + 2 * look_.padX, look_.minWidth);
    return QSize(int(std::ceil(w)), sizeHint().height());
  }
  // May shrink to the look's minimum width even if the text is wider; the text is then elided.
  if (look_.full) return QSize(int(look_.minWidth), sizeHint().height());
  return sizeHint();
}

bool StyledButton::hasHeightForWidth() const { return look_.wraps; }

// Kept at 1 or more, so that a very narrow button still gives the text measurement a positive
// width.
double StyledButton::labelRoom(double width) const { return std::max(1.0, width - 2 * look_.padX - iconWidth()); }

double StyledButton::wrappedHeight(double room) const {
  const QFontMetrics fm(labelFont());
  // The tall rectangle leaves only the width to limit the text, so the result is the full wrapped
  // height.
  return fm.boundingRect(QRect(0, 0, int(room), 100000), Qt::AlignCenter | Qt::TextWordWrap, text()).height();
}

int StyledButton::heightForWidth(int width) const {
  if (!look_.wraps) return sizeHint().height();
  const double text = wrappedHeight(labelRoom(width));
  const bool oneLine = text <= QFontMetrics(labelFont()).height();
  // A second line gets a little air above and below.
  const double h = std::max(text + 2 * look_.padY + (oneLine ? 0 : 12), look_.minHeight);
  return int(std::ceil(h));
}

void StyledButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(controlOpacity());
  const QRectF r = rect();
  if (look_.fill) {
    p.save();
    // Multiplied, so the dimming of the whole button is kept. The restore below stops the fill's
    // opacity from reaching the outline and the label.
    p.setOpacity(p.opacity() * backgroundOpacity());
    Paint::fill(p, r, look_.radius, backgroundColor());
    p.restore();
  }
  if (look_.stroke) Paint::stroke(p, r, look_.radius, look_.stroke());

  const QFont f = labelFont();
  const QFontMetricsF fm(f);
  const QColor colour = look_.label
                            ? look_.label()
                            : palette().color(Busy::pressable(this) ? palette().currentColorGroup()
                                                                    : QPalette::Disabled,
                                              QPalette::ButtonText);
  // Set after the fill and outline are drawn, so a press fades only the icon and the label.
  if (isDown()) p.setOpacity(p.opacity() * look_.pressedLabelOpacity);
  const double iconW = iconWidth();
  const double textW = fm.horizontalAdvance(text());
  // Icon and text are centred as one group, capped to the padded width. At width 100 with padding
  // 10, an icon part of 20 and a text of 90 give 80: the group starts at 10 and the text is elided
  // to 60.
  const double contentW = std::min(iconW + textW, r.width() - 2 * look_.padX);
  double x = r.center().x() - contentW / 2;
  if (!symbol_.isEmpty()) {
    Paint::icon(p, QRectF(x, r.top(), Paint::iconSide(iconPt()), r.height()), symbol_, iconPt(), colour,
                iconWeight_);
    x += iconW;
  }
  p.setFont(f);
  p.setPen(colour);
  // Here the text is too wide for one line, so the group above was capped and the icon stands at
  // the left padding; the wrapped text is centred in what remains beside it.
  if (look_.wraps && fm.horizontalAdvance(text()) > labelRoom(r.width())) {
    const double room = labelRoom(r.width());
    p.drawText(QRectF(r.left() + look_.padX + iconW, r.top(), room, r.height()),
               Qt::AlignCenter | Qt::TextWordWrap, text());
    return;
  }
  const QRectF textRect(x, r.top(), std::max(0.0, contentW - iconW), r.height());
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             fm.elidedText(text(), Qt::ElideRight, textRect.width() + 0.5));
}

void StyledButton::enterEvent(QEnterEvent* event) {
  if (look_.tracksHover) {
    hover_ = true;
    update();
  }
  QAbstractButton::enterEvent(event);
}

void StyledButton::leaveEvent(QEvent* event) {
  // Cleared whatever the look says, so no hover can outlast the pointer.
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void StyledButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}
