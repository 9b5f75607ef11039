#include "shop/ShopParts.h"

#include "ui/Card.h"
#include "ui/CenteredColumn.h"
#include "ui/TextLabel.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace ShopParts {

TextLabel* text(const QString& text, double pt, QFont::Weight weight, Paint::Color color,
                bool wrap) {
  auto* label = new TextLabel(text, pt, weight, std::move(color));
  if (wrap) label->setMode(TextLabel::Mode::wrap);
  return label;
}

QWidget* padded(QWidget* child, int top, int bottom) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, top, 0, bottom);
  layout->setSpacing(0);
  layout->addWidget(child);
  return box;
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
      widget->hide();
      widget->deleteLater();
    } else if (QLayout* inner = item->layout()) {
      clear(inner);
    }
    delete item;
  }
}

}  // namespace ShopParts
