#include "shell/NodeMenuStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QWidget>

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

void NodeMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  const qsizetype tab = item && element == CE_MenuItem ? item->text.indexOf(u'\t') : -1;
  if (tab < 0) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  // The title as the style sets it, without the latency, which the style
  // would set as a shortcut, in the title's font and colour.
  QStyleOptionMenuItem title(*item);
  title.text = item->text.left(tab);
  QProxyStyle::drawControl(element, &title, painter, widget);

  const QString latency = item->text.mid(tab + 1);
  const bool selected = item->state.testFlag(State_Selected) && item->state.testFlag(State_Enabled);
  QColor ink;
  if (selected) {
    ink = item->palette.color(QPalette::HighlightedText);
  } else if (!latency.endsWith(QLatin1String(" ms"))) {
    ink = timeoutColor(item->palette.color(QPalette::Window));
  } else {
    ink = item->palette.color(QPalette::Text);
    ink.setAlphaF(0.55);
  }
  if (!item->state.testFlag(State_Enabled)) ink = item->palette.color(QPalette::Disabled, QPalette::Text);
  QFont font = item->font;
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * kLatencyScale);
  } else if (font.pixelSize() > 0) {
    font.setPixelSize(qMax(1, qRound(font.pixelSize() * kLatencyScale)));
  }
  painter->save();
  painter->setFont(font);
  painter->setPen(ink);
  const QRect room = item->rect.adjusted(0, 0, -kRightMargin, 0);
  const Qt::Alignment align = QStyle::visualAlignment(item->direction, Qt::AlignRight | Qt::AlignVCenter);
  painter->drawText(QStyle::visualRect(item->direction, item->rect, room), int(align) | Qt::TextSingleLine,
                    latency);
  painter->restore();
}
