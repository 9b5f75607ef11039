/*
 * Lays out and paints one row of two text lines, keeping no state: the texts are built from the
 * ConnItem at each call, and their shaping is left to the caller's LineCache. paint works from the
 * right end inwards: first the close button, then the column of route and traffic, and the host
 * and meta lines get the width that is left. height and closeButton use the same fonts and
 * paddings as paint, so these must change together, through the shared constants and font
 * functions.
 */
#include "network/ConnRow.h"

#include "base/ConnectionFormat.h"
#include "base/L.h"
#include "base/TextBounds.h"
#include "base/Theme.h"
#include "ui/paint/LineCache.h"
#include "ui/paint/Paint.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ConnRow {

namespace {

constexpr int kInsetX = 18;  // the card's inset around its rows
constexpr int kPadY = 10;
constexpr int kSpacing = 12;
constexpr int kLineGap = 3;
constexpr int kRightMin = 150;
constexpr int kButtonPadX = 6;
constexpr int kButtonPadY = 6;

QFont hostFont() { return Paint::font(14, QFont::Medium); }
QFont metaFont() { return Paint::font(12); }
QFont routeFont() { return Paint::font(12, QFont::Medium); }
QFont trafficFont() { return Paint::font(11); }
QFont buttonFont() { return Paint::font(12, QFont::Medium); }

QString closeText() { return L::translate("关闭"); }

// The close button's box in a row at `box`, for a label of that size.
QRect closeButtonFor(const QRect& box, int labelWidth, int labelHeight) {
  const int width = labelWidth + 2 * kButtonPadX;
  const int h = labelHeight + 2 * kButtonPadY;
  // QRect::right() is the last pixel inside the box, hence the + 1: in a box 600 wide at x 0, a
  // button 36 wide starts at 599 - 18 - 36 + 1 = 546 and ends at 581, the last pixel within the
  // inset.
  return QRect(box.right() - kInsetX - width + 1, box.center().y() - h / 2, width, h);
}

}  // namespace

QString protocolLabel(const ConnItem& item) {
  // Put in capitals before the comparison, so that "tls" matches as well.
  QString label = item.protocol.value_or(QString()).toUpper();
  if (label.isEmpty()) return item.network.value_or(QString()).toUpper();
  if (label == QLatin1String("TLS")) return QStringLiteral("HTTPS");
  return label;
}

QString meta(const ConnItem& item, double nowSeconds) {
  QStringList parts{item.process.value_or(QString()), protocolLabel(item),
                    ConnectionFormat::duration(item.created_at, nowSeconds)};
  // Null and empty strings compare equal, so this drops both; left in, they would leave a
  // separator with nothing beside it.
  parts.removeAll(QString());
  return parts.join(QStringLiteral(" · "));
}

QString route(const ConnItem& item) {
  if (!item.route || *item.route == QStringLiteral("直连")) return L::translate("直连");
  return *item.route;
}

QString traffic(const ConnItem& item) {
  return QStringLiteral("↓ ") + ConnectionFormat::bytes(item.down.value_or(0)) + QStringLiteral("   ↑ ") +
         ConnectionFormat::bytes(item.up.value_or(0));
}

bool closable(const ConnItem& item) { return !item.id.isEmpty(); }

int height() {
  return kPadY + QFontMetrics(hostFont()).height() + kLineGap + QFontMetrics(metaFont()).height() + kPadY;
}

// Gives a box for any row, even one that paint leaves without a button: ask closable first.
QRect closeButton(const QRect& box) {
  const QFontMetrics fm(buttonFont());
  return closeButtonFor(box, fm.horizontalAdvance(closeText()), fm.height());
}

void paint(QPainter& p, LineCache& lines, const QRect& box, const ConnItem& item,
           const State& state, double nowSeconds) {
  p.save();
  const QRect inner = box.adjusted(kInsetX, 0, -kInsetX, 0);
  if (state.selected || state.hovered) p.fillRect(inner.adjusted(-kInsetX + 1, 0, kInsetX - 1, 0), Theme::accentSoft());
  // The hairline takes the row's own top pixel, so height has nothing to add for it, and it comes
  // after the highlight to stay visible.
  if (!state.first) p.fillRect(QRect(inner.left(), box.top(), inner.width(), 1), Theme::border());

  // One past the last usable pixel; a row without a button lets its texts run up to the inset.
  int right = inner.right() + 1;
  if (closable(item)) {
    const QFont font = buttonFont();
    const QString label = closeText();
    const QRect button =
        closeButtonFor(box, qRound(lines.width(font, label)), QFontMetrics(font).height());
    if (state.closeHovered) Paint::fill(p, button, 7, Theme::accentSoft());
    p.setFont(font);
    p.setPen(Theme::link());
    lines.draw(p, button, Qt::AlignCenter, label);
    right = button.left() - kSpacing;
  }

  const QFontMetrics hostMetrics(hostFont());
  const QFontMetrics metaMetrics(metaFont());
  const int top = box.top() + kPadY;
  const int secondTop = top + hostMetrics.height() + kLineGap;

  const QString routeText = route(item);
  const QString trafficText = traffic(item);
  const int routeWidth = qRound(lines.width(
      routeFont(), TextBounds::oneLineSource(routeText, Qt::ElideRight, inner.width())));
  const int trafficWidth = int(std::ceil(Paint::tabularWidth(lines, trafficFont(), trafficText)));
  // One width for both lines: a route of 180 and a traffic text of 120 make it 180, two short
  // texts keep it at 150.
  const int rightWidth = std::max({kRightMin, routeWidth, trafficWidth});
  const QRect routeBox(right - rightWidth, top, rightWidth, hostMetrics.height());
  const QRect trafficBox(right - rightWidth, secondTop, rightWidth, metaMetrics.height());
  p.setFont(routeFont());
  p.setPen(Theme::link());
  lines.drawElided(p, routeBox, Qt::AlignRight | Qt::AlignVCenter, routeText, Qt::ElideRight);
  p.setFont(trafficFont());
  p.setPen(Theme::secondary());
  Paint::drawTabular(p, lines, trafficBox, Qt::AlignRight, trafficText);

  // With the button at 546 and a right column of 150, that column starts at 546 - 12 - 150 = 384
  // and the left gets 384 - 12 - 18 = 354. A wide right column can use up a narrow row, hence the
  // floor of 0.
  const int leftWidth = std::max(0, routeBox.left() - kSpacing - inner.left());
  p.setFont(hostFont());
  p.setPen(Theme::text());
  // Cut in the middle, a long host keeps both its start and its end readable.
  lines.drawElided(p, QRect(inner.left(), top, leftWidth, hostMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, item.host.value_or(QString()),
                   Qt::ElideMiddle);
  p.setFont(metaFont());
  p.setPen(Theme::secondary());
  lines.drawElided(p, QRect(inner.left(), secondTop, leftWidth, metaMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, meta(item, nowSeconds), Qt::ElideRight);
  p.restore();
}

}  // namespace ConnRow
