/*
 * Turns value and title pairs into a menu with the current choice ticked, and opens it at the
 * pointer. The item build() reports through positioning is meant for popUp()'s at.
 */
#include "ui/ChoiceMenu.h"

#include "ui/ClosureMenuItem.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace ChoiceMenu {

QString titleOf(const Options& options, const QString& selection) {
  for (const auto& [value, title] : options)
    if (value == selection) return title;
  return QString();
}

QMenu* build(QWidget* owner, const Options& options, const QString& selection, Anchor anchor,
             std::function<void(const QString&)> choose, QAction** positioning) {
  auto* menu = new QMenu(owner);
  QAction* at = nullptr;
  const QPointer<QWidget> guard(owner);
  for (const auto& [value, title] : options) {
    const QString chosen = value;
    auto* item = new ClosureMenuItem(
        title,
        [guard, choose, chosen] {
          if (guard) choose(chosen);
        },
        menu);
    item->setCheckable(true);
    item->setChecked(value == selection);
    // With the selected value at positions 0 and 2, both are ticked; Anchor::last picks position
    // 2, otherwise 0. No match leaves null.
    if (value == selection && (anchor == Anchor::last || !at)) at = item;
    menu->addAction(item);
  }
  if (positioning) *positioning = at;
  return menu;
}

// The menu deletes itself on closing, so it must be heap-made and not used afterwards.
void popUp(QMenu* menu, QAction* at) {
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(QCursor::pos(), at);
}

}  // namespace ChoiceMenu
