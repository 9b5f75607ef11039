#pragma once

#include <QColor>
#include <QHash>
#include <QImage>

// What a rendered picture shows, in numbers a render test can check: that
// something was drawn over the background, and in which appearance.
namespace Pictures {

// The share of pixels that differ from the picture's most common colour (the
// background): a blank or flat picture has none.
inline double drawnShare(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  if (image.isNull() || image.width() == 0 || image.height() == 0) return 0;
  QHash<QRgb, qint64> counts;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) ++counts[line[x]];
  }
  qint64 most = 0;
  for (const qint64 n : std::as_const(counts)) most = std::max(most, n);
  const qint64 all = qint64(image.width()) * image.height();
  return double(all - most) / double(all);
}

// The mean lightness of the picture, 0 (black) to 1 (white).
inline double meanLightness(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  if (image.isNull() || image.width() == 0 || image.height() == 0) return 0;
  double sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) sum += QColor(line[x]).lightnessF();
  }
  return sum / (double(image.width()) * image.height());
}

}  // namespace Pictures
