#include "ui/controls/ChoiceMenu.h"

#include "ui/controls/ClosureMenuItem.h"
#include "ui/controls/ThemedMenu.h"
#include "ui/paint/FocusRing.h"

#include <QApplication>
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
  auto* menu = new ThemedMenu(owner);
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
    if (value == selection && (anchor == Anchor::last || !at)) at = item;
    menu->addAction(item);
  }
  radioGroup(menu, menu->actions());
  if (positioning) *positioning = at;
  return menu;
}

QActionGroup* radioGroup(QObject* owner, const QList<QAction*>& entries,
                         QActionGroup::ExclusionPolicy policy) {
  auto* group = new QActionGroup(owner);
  group->setExclusionPolicy(policy);
  // Adding a checked entry makes it the group's current one without
  // unchecking another, so several entries of one value keep their marks.
  for (QAction* entry : entries) group->addAction(entry);
  return group;
}

void popUp(QMenu* menu, QAction* at) {
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Opened from the keyboard, the menu drops from the control that opened
  // it rather than from wherever the pointer was left.
  QWidget* focused = QApplication::focusWidget();
  if (FocusRing::keyboardMode() && focused) {
    menu->popup(focused->mapToGlobal(QPoint(0, focused->height())));
    return;
  }
  menu->popup(QCursor::pos(), at);
}

}  // namespace ChoiceMenu
