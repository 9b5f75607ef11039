/*
 * Turns a logo into a small black-with-alpha template and into a rounded application icon. Both
 * start with pixels(), which stretches the logo onto a square grid, and background(), which looks
 * for a colour on a ring of samples. menuBarTemplate() uses that colour to separate ink from
 * ground, then crops and averages the mask down; dockIcon() uses it with squareCorners() to choose
 * how large the logo sits on its tile. No state is kept between calls.
 */
#include "shell/LogoArt.h"

#include <QHash>
#include <QList>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace LogoArt {

namespace {

constexpr int kTemplateGrid = 192;
constexpr int kDockGrid = 96;
constexpr int kDockSide = 1024;

QImage blankBitmap(int n) {
  if (n <= 0) return {};
  // RGBA8888 stores red, green, blue, alpha in that byte order on every machine, so the code here
  // can take byte 3 as alpha.
  QImage bitmap(n, n, QImage::Format_RGBA8888_Premultiplied);
  if (bitmap.isNull()) return {};
  bitmap.fill(Qt::transparent);
  return bitmap;
}

// Three box passes over the alpha channel approximate a Gaussian blur; the
// shadow is blurred at a quarter of the icon's size, so this stays cheap.
void blurAlpha(QImage& image, int radius) {
  const int w = image.width();
  const int h = image.height();
  std::vector<int> alpha(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uchar* line = image.constScanLine(y);
    for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = line[x * 4 + 3];
  }
  // A pass reads alpha and writes tmp, because the sliding sum still needs the unblurred values
  // behind it.
  std::vector<int> tmp(alpha.size());
  const int span = 2 * radius + 1;
  auto pass = [&](bool horizontal) {
    const int outer = horizontal ? h : w;
    const int inner = horizontal ? w : h;
    for (int o = 0; o < outer; ++o) {
      // Positions past either end repeat the edge pixel, so a window holds span values even near
      // the border.
      auto idx = [&](int i) {
        const int c = std::clamp(i, 0, inner - 1);
        return horizontal ? static_cast<size_t>(o) * w + c : static_cast<size_t>(c) * w + o;
      };
      int sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += alpha[idx(i)];
      for (int i = 0; i < inner; ++i) {
        tmp[idx(i)] = sum / span;
        // With radius 3 the sum at i covers i-3 to i+3; moving on adds i+4 and drops i-3, so the
        // cost per pixel does not grow with the radius.
        sum += alpha[idx(i + radius + 1)] - alpha[idx(i - radius)];
      }
    }
    alpha.swap(tmp);
  };
  for (int k = 0; k < 3; ++k) {
    pass(true);
    pass(false);
  }
  for (int y = 0; y < h; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < w; ++x) {
      // Black is valid premultiplied colour at any alpha, so the new alpha needs no matching
      // colour.
      line[x * 4] = line[x * 4 + 1] = line[x * 4 + 2] = 0;
      line[x * 4 + 3] = static_cast<uchar>(alpha[static_cast<size_t>(y) * w + x]);
    }
  }
}

}  // namespace

double distance(const Color& x, const Color& y) {
  const double dr = x.r - y.r;
  const double dg = x.g - y.g;
  const double db = x.b - y.b;
  return std::sqrt(dr * dr + dg * dg + db * db) / 1.7320508075688772;
}

Color Pixels::at(int x, int y) const {
  const qsizetype i = (static_cast<qsizetype>(y) * width + x) * 4;
  const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[i + k]) / 255.0; };
  const double alpha = byte(3);
  // A clear pixel has no colour to recover, and dividing by its alpha would be a division by zero.
  // Otherwise byte 64 under alpha 128 gives back 0.5.
  if (alpha <= 0) return {};
  return {byte(0) / alpha, byte(1) / alpha, byte(2) / alpha, alpha};
}

// A null image still gives a grid, fully transparent; there is no result when n is not positive or
// the bitmap cannot be allocated.
std::optional<Pixels> pixels(const QImage& image, int n) {
  QImage bitmap = blankBitmap(n);
  if (bitmap.isNull()) return std::nullopt;
  {
    QPainter painter(&bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image.isNull()) painter.drawImage(QRectF(0, 0, n, n), image);
  }
  if (bitmap.constBits() == nullptr) return std::nullopt;
  Pixels p;
  p.width = n;
  p.height = n;
  p.bytes.resize(static_cast<qsizetype>(n) * n * 4);
  for (int y = 0; y < n; ++y) {
    std::memcpy(p.bytes.data() + static_cast<qsizetype>(y) * n * 4, bitmap.constScanLine(y),
                static_cast<size_t>(n) * 4);
  }
  return p;
}

std::optional<Color> background(const Pixels& p) {
  // Samples the four sides of a square set in by 15%, which passes inside the rounded corners of a
  // typical tile. For n = 96, m is 14 and step 5: 14 positions, 56 samples.
  const int n = p.width;
  const int m = static_cast<int>(n * 0.15);
  const int span = n - 2 * m;
  const int step = span >= 12 ? span / 12 : 1;

  int all = 0;
  QList<Color> kept;
  for (int c = m; c < n - m; c += step) {
    const Color samples[] = {p.at(c, m), p.at(c, n - 1 - m), p.at(m, c), p.at(n - 1 - m, c)};
    for (const Color& s : samples) {
      ++all;
      if (s.a > 0.6) kept.append(s);
    }
  }
  // More than two thirds must be fairly opaque: of 56 samples at least 38. Passing also means that
  // kept is not empty, so best is set below.
  if (kept.size() <= (2 * all) / 3) return std::nullopt;

  struct Bucket {
    int count = 0;
    double r = 0, g = 0, b = 0;
  };
  // Buckets keep the order in which they were first met, so that of several
  // equally large ones the first wins, the same way on every run.
  QList<Bucket> buckets;
  QHash<QString, qsizetype> index;
  for (const Color& s : kept) {
    // Near colours share a bucket by cutting each channel to eighths: 0.30, 0.55, 0.90 gives the
    // key 2-4-7.
    const QString key = QString::number(static_cast<int>(s.r * 8)) + u'-' +
                        QString::number(static_cast<int>(s.g * 8)) + u'-' +
                        QString::number(static_cast<int>(s.b * 8));
    auto it = index.find(key);
    if (it == index.end()) {
      it = index.insert(key, buckets.size());
      buckets.append(Bucket{});
    }
    // Taken only after the append, which may move the buckets in memory.
    Bucket& bucket = buckets[*it];
    ++bucket.count;
    bucket.r += s.r;
    bucket.g += s.g;
    bucket.b += s.b;
  }
  const Bucket* best = nullptr;
  for (const Bucket& bucket : buckets) {
    if (best == nullptr || bucket.count > best->count) best = &bucket;
  }
  return Color{best->r / best->count, best->g / best->count, best->b / best->count, 1};
}

// Looks one pixel in from each corner. One similar pixel, a quarter or half of the way along
// either edge, is enough for a corner, but all four corners must pass.
bool squareCorners(const Pixels& p) {
  const int n = p.width;
  const int corners[4][2] = {{1, 1}, {n - 2, 1}, {1, n - 2}, {n - 2, n - 2}};
  const int offsets[2] = {n / 4, n / 2};
  for (const auto& corner : corners) {
    const int cx = corner[0];
    const int cy = corner[1];
    const Color k = p.at(cx, cy);
    if (k.a < 0.9) return false;
    bool passes = false;
    for (int d : offsets) {
      // Steps inward from either side: for n = 96 and d = 24, the left corner looks at 24 and the
      // right one at 71.
      const int dx = cx < 2 ? d : n - 1 - d;
      const int dy = cy < 2 ? d : n - 1 - d;
      if (distance(k, p.at(dx, cy)) < 0.12 || distance(k, p.at(cx, dy)) < 0.12) {
        passes = true;
        break;
      }
    }
    if (!passes) return false;
  }
  return true;
}

std::optional<QImage> menuBarTemplate(const QImage& image, double points) {
  const auto p = pixels(image, kTemplateGrid);
  if (!p) return std::nullopt;
  const auto bg = background(*p);

  constexpr int g = kTemplateGrid;
  std::vector<double> mask(static_cast<size_t>(g) * g);
  int ink = 0;
  int minX = g, minY = g, maxX = -1, maxY = -1;
  for (int y = 0; y < g; ++y) {
    for (int x = 0; x < g; ++x) {
      const Color c = p->at(x, y);
      double value = c.a;
      // A soft threshold keeps the logo's edges smooth: a distance up to 0.12 from the background
      // gives 0, 0.245 gives half, and 0.37 or more the full alpha.
      if (bg) value *= std::clamp((distance(c, *bg) - 0.12) * 4, 0.0, 1.0);
      mask[static_cast<size_t>(y) * g + x] = value;
      if (value > 0.5) {
        ++ink;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
  }
  const double share = static_cast<double>(ink) / (g * g);
  // On the 192 grid this accepts 738 to 29491 ink pixels; an almost empty or almost full mask has
  // no readable shape.
  if (ink == 0 || !(share > 0.02 && share < 0.8)) return std::nullopt;

  // The longer side of the ink's box sets a square window, so the shape keeps its proportions. Ink
  // from 36 to 155 gives side 120, pad 10, half 70, centre 95: the window runs from 25 to 165.
  const int side = std::max(maxX - minX, maxY - minY) + 1;
  const int pad = side >= 12 ? side / 12 : 1;
  const int half = pad + side / 2;
  const int cx = (minX + maxX) / 2;
  const int cy = (minY + maxY) / 2;

  const int n = static_cast<int>(points * 2);
  QImage out = blankBitmap(n);
  if (out.isNull()) return std::nullopt;

  const double s = 2.0 * half / n;
  const double x0 = cx - half;
  const double y0 = cy - half;
  const auto maskAt = [&](double sx, double sy) {
    const int ix = static_cast<int>(sx);
    const int iy = static_cast<int>(sy);
    // The padded window can reach past the grid when the logo fills it; what lies there counts as
    // empty.
    if (ix < 0 || ix >= g || iy < 0 || iy >= g) return 0.0;
    return mask[static_cast<size_t>(iy) * g + ix];
  };
  for (int j = 0; j < n; ++j) {
    uchar* line = out.scanLine(j);
    for (int i = 0; i < n; ++i) {
      double sum = 0;
      int visits = 0;
      // Averages the mask cells under one output pixel. A window of 140 for 36 pixels makes s
      // about 3.89, so the first pixel takes 4 × 4 samples from 25 to 28.
      for (double sy = y0 + j * s; sy < y0 + (j + 1) * s; sy += 1) {
        for (double sx = x0 + i * s; sx < x0 + (i + 1) * s; sx += 1) {
          sum += maskAt(sx, sy);
          ++visits;
        }
      }
      const double average = visits > 0 ? sum / visits : 0.0;
      line[i * 4] = line[i * 4 + 1] = line[i * 4 + 2] = 0;
      line[i * 4 + 3] = static_cast<uchar>(static_cast<int>(average * 255));
    }
  }
  // Two pixels per point: 36 pixels are shown as 18 points.
  out.setDevicePixelRatio(2);
  return out;
}

QImage dockIcon(const QImage& image, int side) {
  bool hasBackground = false;
  bool square = false;
  // If the grid cannot be made, both flags stay false and the logo is drawn at its smallest, so an
  // icon still results.
  if (const auto p = pixels(image, kDockGrid)) {
    hasBackground = background(*p).has_value();
    square = squareCorners(*p);
  }
  side = std::max(side, 1);
  QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);

  // Drawn in the units of a 1024 square, scaled to the side asked for.
  // 824 square, centred across, 110 below and 90 above (drawn top-down here).
  const QRectF tile(100, kDockSide - 110 - 824, 824, 824);
  QPainterPath shape;
  shape.addRoundedRect(tile, 185, 185);

  constexpr int kShadowScale = 4;
  const int shadowSide = std::max(1, side / kShadowScale);
  QImage shadow(shadowSide, shadowSide, QImage::Format_RGBA8888_Premultiplied);
  shadow.fill(Qt::transparent);
  {
    QPainter sp(&shadow);
    sp.setRenderHint(QPainter::Antialiasing);
    sp.scale(double(shadowSide) / kDockSide, double(shadowSide) / kDockSide);
    // Comes after the scale, so the 10 is in design units: 2.5 pixels down in a 256 shadow.
    sp.translate(0, 10);
    sp.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.28f));
  }
  // Three pixels of the 256 shadow of a 1024 icon, as much at any size.
  blurAlpha(shadow, std::max(1, int(std::lround(3.0 * shadowSide * kShadowScale / kDockSide))));

  QPainter painter(&icon);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  // Drawn before the painter is scaled, since this rectangle is in icon pixels; everything after
  // it uses design units.
  painter.drawImage(QRectF(0, 0, side, side), shadow);
  painter.scale(double(side) / kDockSide, double(side) / kDockSide);
  painter.fillPath(shape, Qt::white);

  // Without a background the logo floats on the white tile with a margin of 14% of 824. A square
  // one fills the tile exactly. One with a background but other corners is enlarged by 4% on each
  // side, so that its own corners fall outside the clip.
  const double inset = !hasBackground ? 115.36 : (square ? 0.0 : -32.96);
  painter.save();
  painter.setClipPath(shape);
  if (!image.isNull()) painter.drawImage(tile.adjusted(inset, inset, -inset, -inset), image);
  painter.restore();

  // Follows the restore because the line is centred on the tile's edge, and the clip would cut off
  // its outer half.
  painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.08f), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
  painter.end();
  return icon;
}

QImage tinted(const QImage& templateImage, const QColor& colour) {
  QImage out = templateImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&out);
  // SourceIn puts the new colour in place of the old one and multiplies its alpha by the
  // template's, so an opaque colour leaves the shape's soft edges as they were.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(out.rect(), colour);
  painter.end();
  out.setDevicePixelRatio(templateImage.devicePixelRatio());
  return out;
}

}  // namespace LogoArt
