#pragma once

#include "core/NetworkModels.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>

// What the exit rule dialog edits, apart from its widgets: the rule's proxy
// and its chosen nodes, which tags other rules hold, and the document a save
// writes. Fixed from the state the page held when the dialog opened; a node
// tag belongs to at most one rule, so the tags other rules hold are offered
// apart and never chosen.
struct ExitRuleDraft {
  ExitRuleDraft(const AdvancedState& state, const std::optional<ChainRule>& rule);

  // --- Fixed at construction ---------------------------------------------------
  AdvancedState state;
  bool isNew = true;
  QString ruleID;
  bool enabled = true;
  // Tag → the other rule that holds it (the last in list order when several do).
  QHash<QString, ChainRule> owner;
  QList<QString> free;   // tags no other rule holds, in node order
  QList<QString> bound;  // tags another rule holds, in node order

  // --- Edited ---------------------------------------------------------------------
  ExitProxy exit;
  // May hold tags of the edited rule that are no longer in the node list: they
  // count, have no row, and a save drops them.
  QSet<QString> picked;

  // "已选 %d · %d 个可选", translated.
  QString figure() const;
  // Whether the select-all button offers to clear (only the counts compare).
  bool allPicked() const;
  // The select-all button: clears, or picks exactly the free tags.
  void toggleAll();
  void toggle(const QString& tag);

  // A check that failed: its message (translated) and the part of the form
  // it names, which takes the focus.
  struct Failure {
    enum class Field { host, port, nodes };
    QString message;
    Field field;
    bool operator==(const Failure&) const = default;
  };

  // The document a save sends over base: the rule checked and merged in, or the
  // first failing check.
  std::variant<Failure, AdvancedSettings> document(const AdvancedSettings& base) const;
  // The rule as a save writes it; none when a check fails (see document()).
  std::variant<Failure, ChainRule> rule() const;
};
