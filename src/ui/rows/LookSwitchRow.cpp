/*
 * Lays out an icon, a column of two texts and a switch side by side, and passes flips of the
 * switch to a callback. The switch itself holds the on/off state, so setOn and isOn go straight to
 * it.
 */
#include "ui/rows/LookSwitchRow.h"

#include "base/Theme.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/rows/LookRowIcon.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

LookSwitchRow::LookSwitchRow(const QString& icon, const QString& title, const QString& sub, bool on, bool enabled,
                             std::function<void(bool)> onChange, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(12);
  row->addWidget(new LookRowIcon(icon, Theme::link));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(new TextLabel(title, 14, QFont::DemiBold, Theme::text));
  sub_ = new TextLabel(sub, 12, QFont::Normal, Theme::secondary);
  sub_->setMode(TextLabel::Mode::wrap);
  texts->addWidget(sub_);
  row->addLayout(texts, 1);
  switch_ = new WindowsSwitch(on);
  switch_->setAccessibleName(title);
  switch_->setEnabled(enabled);
  row->addWidget(switch_);
  // Calling an empty std::function throws, so without a callback nothing is connected.
  if (onChange)
    connect(switch_, &QAbstractButton::toggled, this, [onChange](bool value) { onChange(value); });
}

void LookSwitchRow::setOn(bool on) {
  // Blocks toggled while the value is set from code, so setOn does not call onChange.
  const QSignalBlocker block(switch_);
  switch_->setChecked(on);
}

bool LookSwitchRow::isOn() const { return switch_->isChecked(); }

void LookSwitchRow::setSwitchEnabled(bool enabled) { switch_->setEnabled(enabled); }
