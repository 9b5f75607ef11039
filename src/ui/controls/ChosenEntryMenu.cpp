#include "ui/controls/ChosenEntryMenu.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {

// Keeps the news that an entry changed from a menu for a moment: a shown
// menu lays itself out again for each such event.
class QuietEntries : public QObject {
 public:
  explicit QuietEntries(QWidget* menu) : menu_(menu) { menu_->installEventFilter(this); }
  ~QuietEntries() override {
    if (menu_) menu_->removeEventFilter(this);
  }
  QuietEntries(const QuietEntries&) = delete;
  QuietEntries& operator=(const QuietEntries&) = delete;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::ActionChanged;
  }

 private:
  QPointer<QWidget> menu_;
};

}  // namespace

ChosenEntryMenu::ChosenEntryMenu(Opens opens, QWidget* parent) : QMenu(parent), opens_(opens) {}

QAction* ChosenEntryMenu::chosenEntry() const {
  for (QAction* action : actions()) {
    if (action->isChecked() && action->isVisible() && !action->isSeparator()) return action;
  }
  return nullptr;
}

void ChosenEntryMenu::activateChosen() {
  QAction* chosen = chosenEntry();
  if (!chosen || !chosen->isEnabled() || chosen == activeAction() || !isVisible()) return;
  QMenu* const sub = chosen->menu();
  if (!sub) {
    setActiveAction(chosen);
    return;
  }
  // Qt opens the submenu of an entry made active in a shown menu, unless that
  // submenu is disabled; a disabled submenu disables its entry too, which
  // could then not be made active. So the submenu is disabled and its entry
  // enabled again for that moment, unseen by the menu.
  const QuietEntries quiet(this);
  sub->setEnabled(false);
  chosen->setEnabled(true);
  setActiveAction(chosen);
  sub->setEnabled(true);
}

bool ChosenEntryMenu::event(QEvent* event) {
  const bool done = QMenu::event(event);
  // Shown: the pointer's way of opening a submenu ends here.
  if (event->type() == QEvent::Show && opens_ == Opens::onChoice) activateChosen();
  return done;
}

void ChosenEntryMenu::keyPressEvent(QKeyEvent* event) {
  const auto openSubmenu = [this]() -> QMenu* {
    QAction* active = activeAction();
    QMenu* sub = active ? active->menu() : nullptr;
    return sub && sub->isVisible() ? sub : nullptr;
  };
  QMenu* const before = openSubmenu();
  QMenu::keyPressEvent(event);
  // The key opened a submenu and made its first entry active.
  QMenu* const now = openSubmenu();
  auto* opened = now != before ? qobject_cast<ChosenEntryMenu*>(now) : nullptr;
  if (opened && opened->opens_ == Opens::onChoice) opened->activateChosen();
}
