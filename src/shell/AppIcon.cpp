/*
 * Builds multi-size icons by drawing one bitmap per listed size, from either the compiled-in SVG
 * or a supplied logo.
 */
#include "shell/AppIcon.h"

#include "shell/LogoArt.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// Q_INIT_RESOURCE declares the resource's initialiser where it expands, so it
// must stand outside any namespace.
static void initAppResources() {
  // Registers the compiled-in resources, which a linker can drop when they sit in a static
  // library.
  Q_INIT_RESOURCE(app);
}

namespace AppIcon {

const QList<int>& sizes() {
  static const QList<int> list{16, 24, 32, 48, 64, 128, 256};
  return list;
}

QImage rendered(int side) {
  initAppResources();
  QSvgRenderer svg(QStringLiteral(":/app/icon.svg"));
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, which would show wherever the SVG paints nothing.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  svg.render(&painter, QRectF(0, 0, side, side));
  painter.end();
  return image;
}

QIcon standard() {
  QIcon made;
  // QPixmap needs a running QGuiApplication, unlike the QImage that rendered() returns.
  for (const int side : sizes()) made.addPixmap(QPixmap::fromImage(rendered(side)));
  return made;
}

QIcon fromLogo(const QImage& logo) {
  QIcon made;
  for (const int side : sizes()) made.addPixmap(QPixmap::fromImage(LogoArt::dockIcon(logo, side)));
  return made;
}

}  // namespace AppIcon
