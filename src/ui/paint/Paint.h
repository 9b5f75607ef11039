#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include "ui/paint/Icon.h"

#include <functional>

class LineCache;
class QPainter;

// Drawing helpers shared by the controls: fonts at point sizes, rounded shapes
// with continuous corners, fills and hairlines, and the icon set.
namespace Paint {

// A colour read each time it is drawn, so that it follows the appearance and
// the brand colour (a Theme function, or a fixed colour).
using Color = std::function<QColor()>;
Color fixed(const QColor& colour);

// The system font at a size in points (one point is one logical pixel).
QFont font(double pt, QFont::Weight weight = QFont::Normal);

// A rounded rectangle with continuous-curvature corners; the radius is held to
// half the shorter side.
QPainterPath rounded(const QRectF& rect, double radius);

void fill(QPainter& p, const QRectF& rect, double radius, const QColor& colour);

// A line of `width` along the rounded outline, kept inside `rect` so that the
// widget's own edge does not clip half of it away.
void stroke(QPainter& p, const QRectF& rect, double radius, const QColor& colour, double width = 1);

// Draws the named symbol of the icon set centred in `box`, sized like a glyph
// of the system font at `pt`, tinted `tint`.
void icon(QPainter& p, const QRectF& box, const QString& symbol, double pt, const QColor& tint,
          Icon::Weight weight = Icon::Weight::Regular);

// The side of the square an icon glyph of `pt` takes.
double iconSide(double pt);

// Text with tabular digits: every ASCII digit takes the width of the widest
// one, so that a changing number (a rate, a latency) keeps its width. Qt has
// no switch for the font's own tabular figures, and many interface fonts draw
// proportional ones, so the digits are placed in equal cells here.
double tabularWidth(const QFont& font, const QString& text);
// Draws such a text in `box` (the painter's font and pen), aligned as asked
// horizontally and centred vertically.
void drawTabular(QPainter& p, const QRectF& box, Qt::Alignment alignment, const QString& text);
// The same, measured and drawn from the shaped runs and digits `lines` keeps:
// for the rows of a long list, repainted at every refresh.
double tabularWidth(LineCache& lines, const QFont& font, const QString& text);
void drawTabular(QPainter& p, LineCache& lines, const QRectF& box, Qt::Alignment alignment,
                 const QString& text);

}  // namespace Paint
