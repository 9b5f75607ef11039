/*
 * Builds the layouts, labels and cards that shop pages are put together from, and empties a layout
 * for refilling. The new widgets come without a parent, so the caller has to place them.
 */
#include "shop/ShopParts.h"

#include "base/L.h"
#include "ui/layout/CenteredColumn.h"
#include "ui/page/EmptyCard.h"
#include "ui/paint/Card.h"
#include "ui/text/TextLabel.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace ShopParts {

QVBoxLayout* stack(QWidget* owner) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

TextLabel* text(const QString& text, double pt, QFont::Weight weight, Paint::Color color,
                bool wrap) {
  auto* label = new TextLabel(text, pt, weight, std::move(color));
  if (wrap) label->setMode(TextLabel::Mode::wrap);
  return label;
}

EmptyCard* failedCard(const QString& title, const QString& message, std::function<void()> retry) {
  return new EmptyCard(QStringLiteral("exclamationmark.triangle"), title, message,
                       L::translate("重试"), std::move(retry));
}

QWidget* centeredCard(QWidget* content, double maxWidth, double h, double v) {
  auto* holder = new QWidget;
  auto* column = new CenteredColumn(maxWidth, holder);
  column->addWidget(Card::shopCard(content, h, v));
  return holder;
}

void clear(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Deletion waits for the event loop; until then a widget left visible would still be drawn
      // among its replacements.
      widget->hide();
      widget->deleteLater();
    } else if (QLayout* inner = item->layout()) {
      clear(inner);
    }
    // Deleting an item leaves its widget alone, but a nested layout is its own item and is freed
    // here, once the recursion has emptied it.
    delete item;
  }
}

}  // namespace ShopParts
