#include "ui/paint/Icon.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <optional>

// Q_INIT_RESOURCE declares the resource's initialiser where it expands, so it
// must expand outside any namespace to reach the symbol rcc generates.
static void initIconResources() { Q_INIT_RESOURCE(icons); }

namespace Icon {
namespace {

// Above this a request is a caller's mistake, not an icon: refuse it rather
// than allocate a huge image.
constexpr int kMaxDevicePixels = 2048;

// A disabled icon keeps its colour at this share of its opacity.
constexpr qreal kDisabledOpacity = 0.4;

bool isValidName(const QString& symbol) {
  if (symbol.isEmpty() || symbol.size() > 64) return false;
  for (const QChar c : symbol) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.';
    if (!ok) return false;
  }
  return true;
}

// The SVG text of a symbol, read once; an unknown name is remembered as empty.
const QByteArray& source(const QString& symbol) {
  static QHash<QString, QByteArray> sources;
  const auto it = sources.constFind(symbol);
  if (it != sources.constEnd()) return *it;
  QByteArray data;
  if (isValidName(symbol)) {
    ensureResources();
    QFile file(QStringLiteral(":/icons/") + symbol + QStringLiteral(".svg"));
    if (file.open(QIODevice::ReadOnly)) data = file.readAll();
  }
  return *sources.insert(symbol, data);
}

// Stroke width in the icons' 24-unit grid; the set is drawn at 2.
QByteArray strokeWidth(Weight weight) {
  switch (weight) {
    case Weight::Light: return "1.5";
    case Weight::Regular: return "2";
    case Weight::Medium: return "2.25";
    case Weight::Semibold: return "2.5";
    case Weight::Bold: return "2.75";
    case Weight::Heavy: return "3";
  }
  return "2";
}

QByteArray withWeight(QByteArray svg, Weight weight) {
  if (weight != Weight::Regular) {
    svg.replace("stroke-width=\"2\"", "stroke-width=\"" + strokeWidth(weight) + "\"");
  }
  return svg;
}

std::optional<int> devicePixels(int sizePx, qreal dpr) {
  if (sizePx <= 0 || !std::isfinite(dpr) || dpr <= 0) return std::nullopt;
  const qreal device = std::round(sizePx * dpr);
  if (device < 1 || device > kMaxDevicePixels) return std::nullopt;
  return static_cast<int>(device);
}

QPixmap render(const QByteArray& svg, int side, qreal dpr, const QColor& tint) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return {};
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    // The drawing's coverage becomes the mask for the tint, whatever colours
    // the file itself names.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

QString cacheKey(const QString& symbol, int side, qreal dpr, const QColor& tint, Weight weight) {
  return symbol + u'|' + QString::number(side) + u'|' + QString::number(dpr, 'g', 6) + u'|' +
         QString::number(tint.rgba64(), 16) + u'|' + QString::number(static_cast<int>(weight));
}

class TintedIconEngine final : public QIconEngine {
 public:
  TintedIconEngine(const QString& symbol, const QColor& tint, Weight weight)
      : symbol_(symbol), tint_(tint), weight_(weight) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int side = std::min(rect.width(), rect.height());
    const QPixmap pm = scaledPixmap(QSize(side, side), mode, state, dpr);
    if (pm.isNull()) return;
    const QPoint topLeft(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
    painter->drawPixmap(QRect(topLeft, QSize(side, side)), pm);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    QColor tint = tint_;
    if (mode == QIcon::Disabled) tint.setAlphaF(tint.alphaF() * kDisabledOpacity);
    return Icon::pixmap(symbol_, std::min(size.width(), size.height()), tint, scale, weight_);
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return QSize(side, side);
  }

  QIconEngine* clone() const override { return new TintedIconEngine(symbol_, tint_, weight_); }
  QString key() const override { return QStringLiteral("yarvo-tinted-symbol"); }
  // Our symbol names are no icon theme's: a reader of names, such as a tray
  // host reading a menu over D-Bus, would look one up and show nothing. With
  // no name it takes the pixels.
  QString iconName() override { return QString(); }
  bool isNull() override { return source(symbol_).isEmpty(); }

 private:
  QString symbol_;
  QColor tint_;
  Weight weight_;
};

}  // namespace

void ensureResources() {
  static const bool registered = [] {
    initIconResources();
    return true;
  }();
  (void)registered;
}

bool exists(const QString& symbol) { return !source(symbol).isEmpty(); }

QPixmap pixmap(const QString& symbol, int sizePx, const QColor& tint, qreal devicePixelRatio,
               Weight weight) {
  const std::optional<int> side = devicePixels(sizePx, devicePixelRatio);
  if (!side || !tint.isValid()) return {};
  const QByteArray& svg = source(symbol);
  if (svg.isEmpty()) return {};

  static QHash<QString, QPixmap> cache;
  const QString key = cacheKey(symbol, *side, devicePixelRatio, tint, weight);
  const auto hit = cache.constFind(key);
  if (hit != cache.constEnd()) return *hit;
  const QPixmap rendered = render(withWeight(svg, weight), *side, devicePixelRatio, tint);
  if (!rendered.isNull()) cache.insert(key, rendered);
  return rendered;
}

QIcon icon(const QString& symbol, const QColor& tint, Weight weight) {
  if (!exists(symbol) || !tint.isValid()) return {};
  return QIcon(new TintedIconEngine(symbol, tint, weight));
}

QIcon themed(const QString& themeName, const QString& symbol, const QColor& tint) {
  return QIcon::fromTheme(themeName, icon(symbol, tint));
}

}  // namespace Icon
