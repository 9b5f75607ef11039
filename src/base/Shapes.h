#pragma once

#include <QPainterPath>
#include <QRectF>

// Outlines shared by the controls and the panel renderer.
namespace Shapes {

// A rounded rectangle whose corners start a little before circular ones would
// and ease into the edges: the platform's continuous corners, closely enough.
// The radius is held to half the shorter side; a radius that is not a finite
// number gives square corners.
QPainterPath continuousRect(const QRectF& rect, qreal radius);

}  // namespace Shapes
