/*
 * Joins a menu action's triggered signal to a stored callable, so a menu choice and a direct call
 * share one path.
 */
#include "ui/controls/ClosureMenuItem.h"

ClosureMenuItem::ClosureMenuItem(const QString& title, std::function<void()> run, QObject* parent)
    : QAction(menuText(title), parent), run_(std::move(run)) {
  connect(this, &QAction::triggered, this, &ClosureMenuItem::fire);
}

void ClosureMenuItem::fire() {
  // Calling an empty std::function would throw.
  if (run_) run_();
}

QString ClosureMenuItem::menuText(const QString& title) {
  QString out = title;
  out.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return out;
}
