/*
 * Paints a button from a ButtonLook, with an optional icon before the text. The setters store
 * their values, then ask for a new layout and a repaint. sizeHint and paintEvent both measure with
 * labelFont and iconWidth; if they measured differently, text could be cut in a button sized to
 * hold it.
 */
#include "ui/StyledButton.h"

#include <QEnterEvent>
#include <QPainter>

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
  // An empty function is not connected, since calling it on a click would throw.
  if (action) connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

StyledButton* StyledButton::framed(const QString& text, ButtonLook look, int height, std::function<void()> action) {
  // The minimum makes sizeHint report at least this height; setFixedHeight then also holds a
  // taller label to it.
  look.minHeight = height;
  auto* button = new StyledButton(text, std::move(look), std::move(action));
  button->setFixedHeight(height);
  return button;
}

void StyledButton::setLook(ButtonLook look) {
  look_ = std::move(look);
  setSizePolicy(look_.full ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Without this, a button under the pointer would stay highlighted after changing to a look that
  // ignores hover.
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
  if (look_.pt <= 0) return font();
  return Paint::font(look_.pt, look_.weight);
}

bool StyledButton::highlighted() const { return hover_ || isDown(); }

// The opacity change is for looks without a hover colour; where hoverFill exists, backgroundColor
// swaps the colour instead.
double StyledButton::backgroundOpacity() const {
  return highlighted() && !look_.hoverFill ? look_.hoverFillOpacity : 1.0;
}

double StyledButton::controlOpacity() const {
  return !isEnabled() && look_.dimsWhenDisabled ? 0.45 : 1.0;
}

QColor StyledButton::backgroundColor() const {
  if (!look_.fill) return Qt::transparent;
  return highlighted() && look_.hoverFill ? look_.hoverFill() : look_.fill();
}

QSize StyledButton::sizeHint() const {
  const QFontMetrics fm(labelFont());
  // Text 40 wide, an icon of 15, a gap of 6 and padX 12 give 61 + 24 = 85, unless minWidth is
  // larger.
  double w = fm.horizontalAdvance(text()) + iconWidth();
  w = std::max(w + 2 * look_.padX, look_.minWidth);
  const double h = std::max<double>(fm.height() + 2 * look_.padY, look_.minHeight);
  return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

QSize StyledButton::minimumSizeHint() const {
  // A full button may be squeezed to minWidth, where its text is elided.
  if (look_.full) return QSize(int(look_.minWidth), sizeHint().height());
  return sizeHint();
}

void StyledButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(controlOpacity());
  const QRectF r = rect();
  if (look_.fill) {
    p.save();
    // Multiplied so that a disabled button stays dimmed: 0.45 with a hover opacity of 0.8 gives
    // 0.36. The restore keeps this off the border.
    p.setOpacity(p.opacity() * backgroundOpacity());
    Paint::fill(p, r, look_.radius, backgroundColor());
    p.restore();
  }
  if (look_.stroke) Paint::stroke(p, r, look_.radius, look_.stroke());

  const QFont f = labelFont();
  const QFontMetricsF fm(f);
  const QColor colour = look_.label ? look_.label() : palette().color(QPalette::ButtonText);
  // Set after the fill and border are drawn, so pressing fades only the icon and text.
  if (isDown()) p.setOpacity(p.opacity() * look_.pressedLabelOpacity);
  const double iconW = iconWidth();
  const double textW = fm.horizontalAdvance(text());
  // The icon keeps its size and the text gets what remains. In a width of 100 with padX 12,
  // content of 90 is held to 76, and an iconW of 21 leaves 55 for the text.
  const double contentW = std::min(iconW + textW, r.width() - 2 * look_.padX);
  double x = r.center().x() - contentW / 2;
  if (!symbol_.isEmpty()) {
    Paint::icon(p, QRectF(x, r.top(), Paint::iconSide(iconPt()), r.height()), symbol_, iconPt(), colour,
                iconWeight_);
    x += iconW;
  }
  p.setFont(f);
  p.setPen(colour);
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
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void StyledButton::changeEvent(QEvent* event) {
  // labelFont falls back to the widget's font when the look sets no size, so the hint can change
  // with it.
  if (event->type() == QEvent::FontChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}
