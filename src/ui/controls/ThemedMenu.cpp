#include "ui/controls/ThemedMenu.h"

#include "base/Theme.h"
#include "ui/paint/ThemePalette.h"

#include <QAction>
#include <QStyleOptionMenuItem>

namespace {
const char* const kDestructive = "yarvoDestructive";
}

ThemedMenu::ThemedMenu(QWidget* parent) : QMenu(parent) { ThemePalette::followInMenu(this); }

void ThemedMenu::markDestructive(QAction* action) { action->setProperty(kDestructive, true); }

bool ThemedMenu::destructive(const QAction* action) { return action && action->property(kDestructive).toBool(); }

void ThemedMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  if (!destructive(action) || !action->isEnabled()) return;
  // Highlighted, it reads in the text colour like every entry: the danger
  // colour does not reach 4.5:1 on the highlight.
  const QColor danger = Theme::danger();
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
    option->palette.setColor(role, danger);
}
