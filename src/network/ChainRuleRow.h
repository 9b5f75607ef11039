#pragma once

#include "core/NetworkModels.h"
#include "ui/controls/HoverButton.h"

#include <functional>

class LookChip;
class TextLabel;
class WindowsSwitch;

// One exit rule on the chain page: the link tile, the rule's name with the
// chip that says it waits for the master switch, the detail line, the rule's
// own switch and a chevron. A click (anywhere but the switch) edits the rule.
// Updated in place, so a switch keeps its place under the pointer.
class ChainRuleRow : public HoverButton {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(const ChainRule&)> edit;
    std::function<void(const ChainRule&, bool)> setEnabled;
    std::function<void(const ChainRule&)> menu;
  };

  ChainRuleRow(const ChainRule& rule, bool master, Actions actions, QWidget* parent = nullptr);

  void set(const ChainRule& rule, bool master);
  const ChainRule& rule() const { return rule_; }
  WindowsSwitch* toggle() const { return switch_; }
  bool waitingChipShown() const;
  QString name() const;
  QString detail() const;

 private:
  ChainRule rule_;
  Actions actions_;
  TextLabel* name_;
  LookChip* chip_;
  TextLabel* detail_;
  WindowsSwitch* switch_;
};
