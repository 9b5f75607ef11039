#include "ui/access/SharedControls.h"

#include "base/L.h"
#include "ui/access/Accessibility.h"
#include "ui/access/AccessibleChoices.h"
#include "ui/access/AccessibleControl.h"
#include "ui/access/AccessiblePicker.h"
#include "ui/access/AccessibleText.h"
#include "ui/controls/Chip.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/ToastView.h"
#include "ui/controls/UsageMeter.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/rows/KeyValueRow.h"
#include "ui/rows/LookPickerRow.h"
#include "ui/rows/LookSelect.h"
#include "ui/text/FittedText.h"
#include "ui/text/TextLabel.h"

#include <cmath>

namespace {

template <class W>
const W* as(const QWidget* widget) {
  return static_cast<const W*>(widget);
}

template <class W>
QAccessibleInterface* text(QObject* object) {
  return new AccessibleText(static_cast<QWidget*>(object),
                            [](const QWidget* w) { return as<W>(w)->text(); });
}

QAccessibleInterface* toast(QObject* object) {
  return new AccessibleText(
      static_cast<QWidget*>(object), [](const QWidget* w) { return as<ToastView>(w)->text(); },
      QAccessible::Notification);
}

// A button that draws its own label: named by the label as it is said
// ("详情 ›" without its chevron). A checkable one is one of a row of choices
// (the top-up amounts): a radio button, checked while it is the one chosen.
// The role is asked as it is read: a chip is made checkable after it is
// made, before it shows.
class AccessibleStyledButton : public AccessibleControl {
 public:
  explicit AccessibleStyledButton(QWidget* button)
      : AccessibleControl(
            button, QAccessible::Button,
            [](const QWidget* w) { return as<StyledButton>(w)->text(); },
            [](const QWidget* w, QAccessible::State& state) {
              const auto* b = as<StyledButton>(w);
              if (!b->isCheckable()) return;
              state.checkable = true;
              state.checked = b->isChecked();
            }) {}
  QAccessible::Role role() const override {
    return as<StyledButton>(widget())->isCheckable() ? QAccessible::RadioButton
                                                     : QAccessible::Button;
  }
};

QAccessibleInterface* styledButton(QObject* object) {
  return new AccessibleStyledButton(static_cast<QWidget*>(object));
}

int percentOf(const QWidget* meter) {
  return int(std::lround(as<UsageMeter>(meter)->fillFraction() * 100));
}

// The traffic used, as a share of the allowance: a progress bar named for
// what it measures (a name given where it is built wins), whose value a
// reader speaks as a percentage.
class AccessibleMeter : public AccessibleControl, public QAccessibleValueInterface {
 public:
  explicit AccessibleMeter(QWidget* widget)
      : AccessibleControl(
            widget, QAccessible::ProgressBar,
            [](const QWidget*) { return L::translate("已用流量"); }, nullptr,
            [](const QWidget* w) { return QString::number(percentOf(w)) + QLatin1Char('%'); }) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return AccessibleControl::interface_cast(type);
  }
  QVariant currentValue() const override { return percentOf(widget()); }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return 100; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface* meter(QObject* object) {
  return new AccessibleMeter(static_cast<QWidget*>(object));
}

QAccessibleInterface* iconButton(QObject* object) {
  return new AccessibleControl(static_cast<QWidget*>(object), QAccessible::Button,
                               [](const QWidget* w) { return as<IconCircleButton>(w)->help(); });
}

// A password field's eye, to a reader: the check box "显示密码", checked
// (and pressed) while the password shows. A toggle button would be the role
// of a button that stays down, but Qt 6.4's bridge knows no such role, and
// Orca 43 says nothing of a push button's checked state; a check box is
// heard as it turns. Its help text ("隐藏密码" while shown) is no
// description: the state says it.
class AccessibleEye : public AccessibleControl {
 public:
  explicit AccessibleEye(QWidget* eye)
      : AccessibleControl(
            eye, QAccessible::CheckBox, [](const QWidget*) { return L::translate("显示密码"); },
            [](const QWidget* w, QAccessible::State& state) {
              state.pressed = as<PasswordEye>(w)->isChecked();
            }) {}
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Description ? QString() : AccessibleControl::text(kind);
  }
};

QAccessibleInterface* passwordEye(QObject* object) {
  return new AccessibleEye(static_cast<QWidget*>(object));
}

// A button whose label is a row of child views reads as those views' texts.
QAccessibleInterface* rowButton(QObject* object) {
  return new AccessibleControl(static_cast<QWidget*>(object), QAccessible::Button,
                               [](const QWidget* w) { return Accessibility::shownText(w); });
}

// One of a group of tiles (periods, payment methods): a radio button.
QAccessibleInterface* tile(QObject* object) {
  return new AccessibleControl(
      static_cast<QWidget*>(object), QAccessible::RadioButton,
      [](const QWidget* w) { return Accessibility::shownText(w); },
      [](const QWidget* w, QAccessible::State& state) {
        state.checkable = true;
        state.checked = as<SelectTile>(w)->selected();
      });
}

// A switch without a name of its own reads as the first text beside it.
QAccessibleInterface* toggle(QObject* object) {
  return new AccessibleControl(
      static_cast<QWidget*>(object), QAccessible::CheckBox, [](const QWidget* w) {
        const QStringList beside = Accessibility::shownTexts(w->parentWidget());
        return beside.isEmpty() ? QString() : beside.first();
      });
}

// A picker is a combo box named by its label, whose value is the chosen
// title; without a label of its own it reads as that title.
template <class W>
QAccessibleInterface* picker(QObject* object) {
  return new AccessiblePicker(static_cast<QWidget*>(object),
                              [](const QWidget* w) { return as<W>(w)->shownTitle(); });
}

// A confirmation's own view: the sheet that holds it reads as the alert, with
// its title and message. The view takes the keyboard when it opens (it has no
// field), and a reader that hears of it says what the alert said once more.
class ConfirmationView : public QAccessibleWidget {
 public:
  explicit ConfirmationView(QWidget* view) : QAccessibleWidget(view, QAccessible::Client) {}
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name || kind == QAccessible::Description) return QString();
    return QAccessibleWidget::text(kind);
  }
};

QAccessibleInterface* confirmationView(QObject* object) {
  return new ConfirmationView(static_cast<QWidget*>(object));
}

int indexOf(const Segmented* s, const QString& key) {
  for (int i = 0; i < s->options().size(); ++i)
    if (s->options()[i].first == key) return i;
  return -1;
}

QAccessibleInterface* segments(QObject* object) {
  static const AccessibleChoices::Traits traits{
      [](const QWidget* w) { return int(as<Segmented>(w)->options().size()); },
      [](const QWidget* w, int i) { return as<Segmented>(w)->options()[i].second; },
      [](const QWidget* w, int i) {
        return indexOf(as<Segmented>(w), as<Segmented>(w)->selection()) == i;
      },
      [](const QWidget* w, int i) { return as<Segmented>(w)->segmentRect(i).toAlignedRect(); },
      [](QWidget* w, int i) { static_cast<Segmented*>(w)->choose(i); },
      QAccessible::RadioButton};
  return new AccessibleChoices(static_cast<QWidget*>(object), traits);
}

}  // namespace

namespace SharedControls {

// Qt's own button interface knows nothing of a busy button, which keeps the
// focus but cannot be pressed meanwhile.
QAccessibleInterface* button(QObject* object) {
  return new AccessibleControl(static_cast<QWidget*>(object), QAccessible::Button,
                               [](const QWidget* w) { return as<QAbstractButton>(w)->text(); });
}

void install() {
  Accessibility::add<StyledButton>(&button);
  Accessibility::add<TextLabel>(&text<TextLabel>);
  Accessibility::add<FittedText>(&text<FittedText>);
  Accessibility::add<Chip>(&text<Chip>);
  Accessibility::add<ToastView>(&toast);
  Accessibility::add<StyledButton>(&styledButton);
  Accessibility::add<ShopConfirmDialog>(&confirmationView);
  Accessibility::add<UsageMeter>(&meter);
  Accessibility::add<HoverButton>(&rowButton);
  Accessibility::add<IconCircleButton>(&iconButton);
  Accessibility::add<PasswordEye>(&passwordEye);
  Accessibility::add<SelectTile>(&tile);
  Accessibility::add<WindowsSwitch>(&toggle);
  Accessibility::add<LookSelect>(&picker<LookSelect>);
  Accessibility::add<MenuPicker>(&picker<MenuPicker>);
  Accessibility::add<Segmented>(&segments);
}

}  // namespace SharedControls
