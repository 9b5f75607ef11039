#pragma once

#include <QMenu>

class QAction;

// A menu of choices (the tray's node submenu and its runs of nodes) that
// opens with its chosen entry active, not Qt's first one: a highlighted
// first entry reads as the chosen one, and a keyboard user would have to
// find the choice again. The chosen entry is the first checked one; an entry
// that opens a submenu of its own (a run that holds the chosen node) becomes
// active without that submenu opening.
//
// Qt makes the first entry of a submenu active when a key opens it (Right,
// Return, Enter), after the submenu has shown, and nothing active when the
// pointer opens it. So the submenu makes its choice active as it shows, and
// the menu whose key opened it makes it active again once the key is done.
// A menu that is not itself opened on its choice (the tray menu, which a
// click opens) still does the second part for the submenus it holds.
class ChosenEntryMenu : public QMenu {
  Q_OBJECT

 public:
  enum class Opens { asQtDoes, onChoice };
  explicit ChosenEntryMenu(Opens opens, QWidget* parent = nullptr);

  // The first checked entry, or null.
  QAction* chosenEntry() const;
  // Makes the chosen entry the active one of the menu shown, its submenu
  // (if it has one) left shut; nothing when it has no chosen entry.
  void activateChosen();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Opens opens_;
};
