#pragma once

#include <QPainterPath>
#include <QRectF>

// The outline of a message bubble: every corner rounded 12 except one top
// corner rounded 4 (the top-left when `me`, else the top-right). The radii are
// used as they are, also on a rectangle too small for them.
struct UnevenRoundedRectangleCompat {
  bool me = false;

  QPainterPath path(const QRectF& rect) const;
};
