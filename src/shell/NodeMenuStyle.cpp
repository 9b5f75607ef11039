#include "shell/NodeMenuStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QWidget>

#include <algorithm>

namespace {

// Fusion's margin right of a menu entry's shortcut text, where the latency sits.
constexpr int kRightMargin = 15;
// The latency's size against the entry's title: 11 points beside 13.
constexpr double kLatencyScale = 11.0 / 13.0;

}  // namespace

NodeMenuStyle::NodeMenuStyle(QStyle* base) : QProxyStyle(base) {}

void NodeMenuStyle::apply(QWidget* menu) {
  // A proxy owns its base: it gets its own copy of the application's style,
  // never the application's instance. Made again if the application's style
  // has been replaced since.
  static QPointer<NodeMenuStyle> shared;
  QStyle* const app = QApplication::style();
  if (!shared || shared->baseStyle()->name() != app->name()) {
    shared = new NodeMenuStyle(QStyleFactory::create(app->name()));
    shared->setParent(qApp);
  }
  if (menu->style() != shared) menu->setStyle(shared);
}

int NodeMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
  if (hint == SH_Menu_Scrollable) return 1;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QColor NodeMenuStyle::timeoutColor(const QColor& background) {
  // The system reds of a light and of a dark menu.
  return background.lightnessF() < 0.5 ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
}

namespace {

// Entries of the menu, as opposed to its separators, scrollers and margins.
bool isEntry(const QStyleOptionMenuItem& item) {
  switch (item.menuItemType) {
    case QStyleOptionMenuItem::Normal:
    case QStyleOptionMenuItem::DefaultItem:
    case QStyleOptionMenuItem::SubMenu:
      return true;
    default:
      return false;
  }
}

bool isSelected(const QStyleOptionMenuItem& item) {
  return item.state.testFlag(QStyle::State_Selected) && item.state.testFlag(QStyle::State_Enabled);
}

// Where the check mark of an entry drawn in `entry` goes.
QRectF checkMarkRect(const QRect& entry, Qt::LayoutDirection direction, double capHeight) {
  // A check as tall as the capitals beside it, a little wider than tall,
  // in the middle of the column.
  const double height = std::max(6.0, capHeight);
  const double width = height * 1.25;
  const QRectF column(entry.left(), entry.top(), NodeMenuStyle::kCheckColumn, entry.height());
  QRectF mark(0, 0, width, height);
  mark.moveCenter(column.center() + QPointF(2, 0));
  if (direction == Qt::RightToLeft)
    mark.moveLeft(entry.right() + 1 - (mark.right() - entry.left()));
  return mark;
}

}  // namespace

QSize NodeMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                      const QSize& size, const QWidget* widget) const {
  QSize out = QProxyStyle::sizeFromContents(type, option, size, widget);
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (type == CT_MenuItem && item && isEntry(*item)) out.rwidth() += kCheckColumn;
  return out;
}

void NodeMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (element != CE_MenuItem || !item || !isEntry(*item)) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  // The latency is not the style's to set: it would set it as a shortcut,
  // in the title's font and colour.
  const qsizetype tab = item->text.indexOf(u'\t');
  drawEntry(*item, tab < 0 ? item->text : item->text.left(tab), painter, widget);
  if (tab >= 0) drawLatency(*item, item->text.mid(tab + 1), painter);
  if (!item->checked) return;
  const bool selected = isSelected(*item);
  QColor ink = item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  if (!item->state.testFlag(State_Enabled))
    ink = item->palette.color(QPalette::Disabled, QPalette::Text);
  const QRectF mark =
      checkMarkRect(item->rect, item->direction, QFontMetricsF(item->font).capHeight());
  QPainterPath check;
  check.moveTo(mark.left(), mark.top() + mark.height() * 0.55);
  check.lineTo(mark.left() + mark.width() * 0.36, mark.bottom());
  check.lineTo(mark.right(), mark.top());
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(
      QPen(ink, std::max(1.5, mark.height() / 5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter->drawPath(check);
  painter->restore();
}

void NodeMenuStyle::drawEntry(const QStyleOptionMenuItem& item, const QString& title,
                              QPainter* painter, const QWidget* widget) const {
  const bool selected = isSelected(item);
  if (selected) {
    // The band of the active entry, across the check column too.
    QStyleOptionMenuItem band(item);
    band.text.clear();
    band.icon = QIcon();
    band.checkType = QStyleOptionMenuItem::NotCheckable;
    band.checked = false;
    band.menuItemType = QStyleOptionMenuItem::Normal;
    QProxyStyle::drawControl(CE_MenuItem, &band, painter, widget);
  }
  QStyleOptionMenuItem body(item);
  body.text = title;
  body.checkType = QStyleOptionMenuItem::NotCheckable;
  body.checked = false;
  body.rect = visualRect(item.direction, item.rect, item.rect.adjusted(kCheckColumn, 0, 0, 0));
  if (selected) {
    // On the band drawn already, in the band's text colour: a second band
    // would show its edge at the column.
    body.state &= ~State_Selected;
    const QColor on = item.palette.color(QPalette::HighlightedText);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
      body.palette.setColor(role, on);
  }
  QProxyStyle::drawControl(CE_MenuItem, &body, painter, widget);
}

void NodeMenuStyle::drawLatency(const QStyleOptionMenuItem& item, const QString& latency,
                                QPainter* painter) const {
  QColor ink;
  if (isSelected(item)) {
    ink = item.palette.color(QPalette::HighlightedText);
  } else if (!latency.endsWith(QLatin1String(" ms"))) {
    ink = timeoutColor(item.palette.color(QPalette::Window));
  } else {
    ink = item.palette.color(QPalette::Text);
    ink.setAlphaF(0.55);
  }
  if (!item.state.testFlag(State_Enabled))
    ink = item.palette.color(QPalette::Disabled, QPalette::Text);
  QFont font = item.font;
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * kLatencyScale);
  } else if (font.pixelSize() > 0) {
    font.setPixelSize(qMax(1, qRound(font.pixelSize() * kLatencyScale)));
  }
  painter->save();
  painter->setFont(font);
  painter->setPen(ink);
  const QRect room = item.rect.adjusted(0, 0, -kRightMargin, 0);
  const Qt::Alignment align =
      QStyle::visualAlignment(item.direction, Qt::AlignRight | Qt::AlignVCenter);
  painter->drawText(QStyle::visualRect(item.direction, item.rect, room),
                    int(align) | Qt::TextSingleLine, latency);
  painter->restore();
}
