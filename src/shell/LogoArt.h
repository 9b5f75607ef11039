#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// The two icons the shell draws from the provider's logo, whatever its shape:
// a monochrome template for the tray (only the logo's shape, cropped and
// centred) and an application icon (a white rounded tile with a soft shadow on
// which the logo sits). Both decisions come from a few statistics of a small
// square copy of the logo: a solid background colour along its border, and
// square opaque corners. Pure functions; main thread only (they paint).
namespace LogoArt {

// A colour with straight (not premultiplied) components in 0…1.
struct Color {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 0;
};

// RGB distance scaled to 0 (equal) … 1 (black against white); alpha ignored.
double distance(const Color& x, const Color& y);

// A square grid sampled from an image: RGBA, 8 bits each, premultiplied,
// top row first, width × 4 bytes per row.
struct Pixels {
  int width = 0;
  int height = 0;
  QByteArray bytes;

  // y counts from the top row; callers stay inside the grid.
  Color at(int x, int y) const;
};

// The image stretched (aspect not kept) onto an n × n grid.
std::optional<Pixels> pixels(const QImage& image, int n);

// The logo's background colour (alpha 1), or none when its border is not solid enough.
std::optional<Color> background(const Pixels& p);

// A full square tile with opaque corners whose colour runs on along both edges.
bool squareCorners(const Pixels& p);

// A template (black with alpha) of points × points at two pixels per point, or
// none when the logo gives no usable shape (too little or too much ink).
std::optional<QImage> menuBarTemplate(const QImage& image, double points);

// The application icon, side × side pixels (the full design is 1024). Never fails.
QImage dockIcon(const QImage& image, int side = 1024);

// Paints a template's alpha in one colour (the tray draws no template tinting itself).
QImage tinted(const QImage& templateImage, const QColor& colour);

}  // namespace LogoArt
