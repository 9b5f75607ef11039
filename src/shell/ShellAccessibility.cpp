/*
 * Makes the accessible interfaces through which a screen reader sees the shell's painted widgets,
 * and registers the makers by widget class in install(). A maker gets a bare QObject, casts it to
 * the class it is registered for and returns a new interface that asks the widget for its state
 * when a reader asks. The dialog's interface takes its texts from the view inside the sheet. The
 * root's interface builds its count, lookup and index of children from one filtered list, so that
 * the three agree while a dialog covers the page.
 */
#include "shell/ShellAccessibility.h"

#include "shell/ConnectionCard.h"
#include "shell/DialogHost.h"
#include "shell/DialogSheet.h"
#include "shell/PlanBox.h"
#include "shell/RootView.h"
#include "shell/ShellWidgets.h"
#include "shell/Sidebar.h"
#include "ui/access/Accessibility.h"
#include "ui/access/AccessibleChoices.h"
#include "ui/access/AccessibleControl.h"
#include "ui/access/AccessibleText.h"

namespace {

// The cast is unchecked: it holds only as long as the widget really is a W, which the pairs in
// install() decide.
template <class W>
const W* as(const QWidget* widget) {
  return static_cast<const W*>(widget);
}

QAccessibleInterface* textLine(QObject* object) {
  return new AccessibleText(static_cast<QWidget*>(object),
                            [](const QWidget* w) { return as<TextLine>(w)->text(); });
}

// A page tab that says whether its page is shown.
QAccessibleInterface* sidebarItem(QObject* object) {
  return new AccessibleControl(
      static_cast<QWidget*>(object), QAccessible::PageTab,
      [](const QWidget* w) { return as<SidebarItem>(w)->title(); },
      [](const QWidget* w, QAccessible::State& state) {
        // Set on the unselected tabs too: it says that the tab can be selected, while the next
        // flag says whether it is.
        state.selectable = true;
        state.selected = as<SidebarItem>(w)->selected();
      });
}

// A toggle, pressed while connected, named for what a press does.
QAccessibleInterface* powerButton(QObject* object) {
  return new AccessibleControl(
      static_cast<QWidget*>(object), QAccessible::Button,
      [](const QWidget* w) { return as<PowerButton>(w)->title(); },
      [](const QWidget* w, QAccessible::State& state) {
        // Stays set while the button is off, so that a reader can tell a toggle that is off from a
        // plain button.
        state.checkable = true;
        state.checked = as<PowerButton>(w)->on();
        state.pressed = state.checked;
      });
}

// The position of the chosen option, searched by key because the picker stores its selection as a
// key. With the keys a and b, the selection b gives 1; a key that no option has gives -1, and then
// no option counts as chosen.
int modeIndex(const ModePicker* picker) {
  for (int i = 0; i < picker->options().size(); ++i)
    if (picker->options()[i].key == picker->selection()) return i;
  return -1;
}

QAccessibleInterface* modePicker(QObject* object) {
  // One table serves every picker, so its callbacks capture nothing and work on the widget they
  // are handed. They use the index unchecked: it must lie between 0 and the count less one.
  static const AccessibleChoices::Traits traits{
      [](const QWidget* w) { return int(as<ModePicker>(w)->options().size()); },
      [](const QWidget* w, int i) { return as<ModePicker>(w)->options()[i].label; },
      [](const QWidget* w, int i) { return modeIndex(as<ModePicker>(w)) == i; },
      [](const QWidget* w, int i) { return as<ModePicker>(w)->segmentRect(i).toAlignedRect(); },
      [](QWidget* w, int i) {
        // Takes the same way as a click, so a reader's choice is also ignored while the picker
        // cannot be pressed or when the option is already chosen.
        auto* picker = static_cast<ModePicker*>(w);
        picker->tap(picker->options()[i].key);
      },
      QAccessible::RadioButton};
  return new AccessibleChoices(static_cast<QWidget*>(object), traits);
}

// The sheet of the one modal dialog: named for its title, a confirmation an
// alert whose description is its message. Each kind has a sheet of its own,
// whose role never changes: a reader keeps the role it first learnt.
class AccessibleDialog : public QAccessibleWidget {
 public:
  explicit AccessibleDialog(DialogSheet* sheet)
      : QAccessibleWidget(sheet, sheet->kind() == DialogSheet::Kind::confirmation
                                     ? QAccessible::AlertMessage
                                     : QAccessible::Dialog) {}

  // Name and description come from the view, not the sheet; an explicit accessible name wins over
  // the heading. Without a view, and for the other kinds of text, Qt's own answer stands.
  QString text(QAccessible::Text kind) const override {
    const QWidget* view = this->view();
    if (!view) return QAccessibleWidget::text(kind);
    if (kind == QAccessible::Name) {
      if (!view->accessibleName().isEmpty()) return view->accessibleName();
      return Accessibility::headingOf(view);
    }
    if (kind == QAccessible::Description) return view->accessibleDescription();
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.modal = true;
    return state;
  }

 private:
  const QWidget* view() const { return as<DialogSheet>(widget())->view(); }
};

QAccessibleInterface* dialogSheet(QObject* object) {
  return new AccessibleDialog(static_cast<DialogSheet*>(object));
}

// The window's content: while a dialog is open the page under it is left out,
// so that a reader's review of the window stays inside the dialog.
class AccessibleRoot : public QAccessibleWidget {
 public:
  explicit AccessibleRoot(QWidget* root) : QAccessibleWidget(root, QAccessible::Client) {}

  int childCount() const override { return int(shown().size()); }

  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> children = shown();
    return index >= 0 && index < children.size()
               ? QAccessible::queryAccessibleInterface(children[index])
               : nullptr;
  }

  // Gives -1 for a missing interface, for one without a widget behind it, and for a widget that
  // shown() leaves out, such as the covered page.
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child || !child->object() || !child->object()->isWidgetType()) return -1;
    return int(shown().indexOf(static_cast<QWidget*>(child->object())));
  }

 private:
  // Built afresh on each call, so an index holds only until a dialog opens or closes. For example,
  // page, dialog host and toast panel become dialog host and toast panel, and the toast panel
  // moves from 2 to 1.
  QList<QWidget*> shown() const {
    const auto* root = as<RootView>(widget());
    const bool covered =
        root->dialogHost() && root->dialogHost()->dialogView() && root->dialogHost()->isVisible();
    QList<QWidget*> children;
    // The children of a QObject include its layout, and a child widget can be a window of its own;
    // neither belongs in this list.
    for (QObject* object : root->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (!child || child->isWindow()) continue;
      if (covered && child == root->phaseContent()) continue;
      children << child;
    }
    return children;
  }
};

QAccessibleInterface* rootView(QObject* object) {
  return new AccessibleRoot(static_cast<QWidget*>(object));
}

}  // namespace

namespace ShellAccessibility {

// The makers share one signature, so a maker paired with the wrong class would still build and
// then read the widget as a type it is not.
void install() {
  Accessibility::add<TextLine>(&textLine);
  Accessibility::add<SidebarItem>(&sidebarItem);
  Accessibility::add<PowerButton>(&powerButton);
  Accessibility::add<ModePicker>(&modePicker);
  Accessibility::add<DialogSheet>(&dialogSheet);
  Accessibility::add<RootView>(&rootView);
  PlanBox::installAccessibility();
}

}  // namespace ShellAccessibility
