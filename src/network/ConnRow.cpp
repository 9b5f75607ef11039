#include "network/ConnRow.h"

#include "base/ConnectionFormat.h"
#include "base/L.h"
#include "base/TextBounds.h"
#include "base/Theme.h"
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

// A text of the core on one line of `width`: its line breaks as spaces (a host
// or process name with one would spill into the next row), elided as asked
// from a start no longer than the line can show.
QString oneLine(const QFontMetrics& metrics, const QString& text, Qt::TextElideMode mode,
                int width) {
  QString line = TextBounds::oneLineSource(text, mode, width);
  for (QChar& c : line) {
    if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      c = u' ';
  }
  return metrics.elidedText(line, mode, width);
}

}  // namespace

QString protocolLabel(const ConnItem& item) {
  QString label = item.protocol.value_or(QString()).toUpper();
  if (label.isEmpty()) return item.network.value_or(QString()).toUpper();
  if (label == QLatin1String("TLS")) return QStringLiteral("HTTPS");
  return label;
}

QString meta(const ConnItem& item, double nowSeconds) {
  QStringList parts{item.process.value_or(QString()), protocolLabel(item),
                    ConnectionFormat::duration(item.created_at, nowSeconds)};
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

QRect closeButton(const QRect& box) {
  const QFontMetrics fm(buttonFont());
  const int width = fm.horizontalAdvance(closeText()) + 2 * kButtonPadX;
  const int h = fm.height() + 2 * kButtonPadY;
  return QRect(box.right() - kInsetX - width + 1, box.center().y() - h / 2, width, h);
}

void paint(QPainter& p, const QRect& box, const ConnItem& item, const State& state, double nowSeconds) {
  p.save();
  const QRect inner = box.adjusted(kInsetX, 0, -kInsetX, 0);
  if (state.selected || state.hovered) p.fillRect(inner.adjusted(-kInsetX + 1, 0, kInsetX - 1, 0), Theme::accentSoft());
  if (!state.first) p.fillRect(QRect(inner.left(), box.top(), inner.width(), 1), Theme::border());

  int right = inner.right() + 1;
  if (closable(item)) {
    const QRect button = closeButton(box);
    if (state.closeHovered) Paint::fill(p, button, 7, Theme::accentSoft());
    p.setFont(buttonFont());
    p.setPen(Theme::link());
    p.drawText(button, Qt::AlignCenter, closeText());
    right = button.left() - kSpacing;
  }

  const QFontMetrics hostMetrics(hostFont());
  const QFontMetrics metaMetrics(metaFont());
  const int top = box.top() + kPadY;
  const int secondTop = top + hostMetrics.height() + kLineGap;

  const QFontMetrics routeMetrics(routeFont());
  const QString routeText = route(item);
  const QString trafficText = traffic(item);
  const int routeWidth = routeMetrics.horizontalAdvance(
      TextBounds::oneLineSource(routeText, Qt::ElideRight, inner.width()));
  const int trafficWidth = int(std::ceil(Paint::tabularWidth(trafficFont(), trafficText)));
  const int rightWidth = std::max({kRightMin, routeWidth, trafficWidth});
  const QRect routeBox(right - rightWidth, top, rightWidth, hostMetrics.height());
  const QRect trafficBox(right - rightWidth, secondTop, rightWidth, metaMetrics.height());
  const int single = Qt::AlignVCenter | Qt::TextSingleLine;
  p.setFont(routeFont());
  p.setPen(Theme::link());
  p.drawText(routeBox, Qt::AlignRight | single,
             oneLine(routeMetrics, routeText, Qt::ElideRight, rightWidth));
  p.setFont(trafficFont());
  p.setPen(Theme::secondary());
  Paint::drawTabular(p, trafficBox, Qt::AlignRight, trafficText);

  const int leftWidth = std::max(0, routeBox.left() - kSpacing - inner.left());
  p.setFont(hostFont());
  p.setPen(Theme::text());
  p.drawText(QRect(inner.left(), top, leftWidth, hostMetrics.height()), Qt::AlignLeft | single,
             oneLine(hostMetrics, item.host.value_or(QString()), Qt::ElideMiddle, leftWidth));
  p.setFont(metaFont());
  p.setPen(Theme::secondary());
  p.drawText(QRect(inner.left(), secondTop, leftWidth, metaMetrics.height()),
             Qt::AlignLeft | single,
             oneLine(metaMetrics, meta(item, nowSeconds), Qt::ElideRight, leftWidth));
  p.restore();
}

}  // namespace ConnRow
