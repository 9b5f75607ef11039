// Renders flag SVGs to PNG files of one fixed size.
//
// Usage: yarvo_flag_render WIDTH HEIGHT OUT_DIR FILE.svg...
// Each FILE.svg becomes OUT_DIR/FILE.png, the drawing stretched over the whole
// picture. Exits non-zero when any file fails to load or save.

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

// Pictures with no transparent pixel are stored without an alpha channel,
// which keeps the files about a quarter smaller.
QImage compact(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(line[x]) != 255) return argb;
    }
  }
  return argb.convertToFormat(QImage::Format_RGB888);
}

bool renderOne(const QString& svgPath, const QSize& size, const QString& outDir, QTextStream& err) {
  QSvgRenderer renderer(svgPath);
  if (!renderer.isValid()) {
    err << "cannot load " << svgPath << "\n";
    return false;
  }
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  const QString out = outDir + u'/' + QFileInfo(svgPath).completeBaseName() + QStringLiteral(".png");
  // Quality 0 asks for the strongest compression.
  if (!compact(image).save(out, "PNG", 0)) {
    err << "cannot write " << out << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = app.arguments();
  if (args.size() < 5) {
    err << "usage: yarvo_flag_render WIDTH HEIGHT OUT_DIR FILE.svg...\n";
    return 2;
  }
  bool okW = false;
  bool okH = false;
  const QSize size(args[1].toInt(&okW), args[2].toInt(&okH));
  if (!okW || !okH || size.width() <= 0 || size.height() <= 0 || size.width() > 4096 ||
      size.height() > 4096) {
    err << "bad size " << args[1] << "x" << args[2] << "\n";
    return 2;
  }
  int failures = 0;
  for (qsizetype i = 4; i < args.size(); ++i) {
    if (!renderOne(args[i], size, args[3], err)) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
