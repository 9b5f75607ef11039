/*
 * Builds and empties the widget layouts that wallet pages share. A page fills the column it gets
 * from subPageFrame, and clear empties a layout again, nested layouts included.
 */
#include "wallet/WalletParts.h"

#include "shop/ShopSubPage.h"
#include "ui/text/TextLabel.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace WalletParts {

QVBoxLayout* subPageFrame(QWidget* page, AppModel& m, const QString& title, const QString& subtitle) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ShopSubPage(m, title, subtitle, nullptr, content));
  return column;
}

void clear(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // deleteLater waits for the event loop, so the widget is hidden now to keep it from showing
      // beside the new content.
      widget->hide();
      widget->deleteLater();
    }
    // A nested layout is its own item, so this must run before the delete; deleting a layout does
    // not delete its widgets.
    if (QLayout* inner = item->layout()) clear(inner);
    delete item;
  }
}

QWidget* stack(std::initializer_list<QWidget*> children, int spacing) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* child : children) {
    // Null entries are skipped, so a caller can list an optional widget in place.
    if (child) layout->addWidget(child);
  }
  return box;
}

TextLabel* line(const QString& text, double pt, QFont::Weight weight, Paint::Color colour) {
  return new TextLabel(text, pt, weight, std::move(colour));
}

TextLabel* paragraph(const QString& text, double pt, Paint::Color colour) {
  auto* label = new TextLabel(text, pt, QFont::Normal, std::move(colour));
  label->setMode(TextLabel::Mode::wrap);
  return label;
}

}  // namespace WalletParts
