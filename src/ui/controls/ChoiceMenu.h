#pragma once

#include <QActionGroup>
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

// Makes checkable entries of which one is chosen (a mode, a node, a language)
// one exclusive group, owned by `owner`: menus then draw them as radio items,
// a dot on the chosen one and no empty boxes, and a desktop that shows the
// menu itself (a tray host) reads them as radio items. Entries already
// checked stay checked. Make the group after the entries, so that the
// owner's end deletes the entries first.
QActionGroup* radioGroup(QObject* owner, const QList<QAction*>& entries,
                         QActionGroup::ExclusionPolicy policy =
                             QActionGroup::ExclusionPolicy::Exclusive);

}  // namespace ChoiceMenu
