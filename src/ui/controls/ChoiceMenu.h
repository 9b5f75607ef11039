#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// The pop-up menu of the choice controls (the settings rows' picker, the
// drop-down select): one checkable entry per option, the selected ones
// checked, shown at the pointer with a selected entry under it.
namespace ChoiceMenu {

using Options = QList<QPair<QString, QString>>;  // value, title

// Which of several entries with the selected value the menu opens on.
enum class Anchor { first, last };

// The title of the first option whose value is the selection; empty when none.
QString titleOf(const Options& options, const QString& selection);

// A fresh menu owned by owner. `positioning` gets the anchor entry (or null);
// choosing an entry calls choose with its value while owner lives.
QMenu* build(QWidget* owner, const Options& options, const QString& selection, Anchor anchor,
             std::function<void(const QString&)> choose, QAction** positioning);

// Shows the menu at the pointer, `at` under it; the menu goes away when closed.
void popUp(QMenu* menu, QAction* at);

}  // namespace ChoiceMenu
