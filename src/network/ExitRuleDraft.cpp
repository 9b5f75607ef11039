/*
 * Holds the edits to one chain rule until they are turned into settings. The constructor sorts the
 * nodes into those free for this rule and those bound to another, toggle and toggleAll change the
 * picked set, and rule checks the input and builds the ChainRule. document calls rule and puts the
 * result into a copy of the settings it is given, so a failure changes nothing.
 */
#include "network/ExitRuleDraft.h"

#include "base/Format.h"
#include "base/L.h"
#include "network/PortText.h"
#include "network/RuleId.h"

ExitRuleDraft::ExitRuleDraft(const AdvancedState& state, const std::optional<ChainRule>& rule)
    : state(state), isNew(!rule) {
  ruleID = rule ? rule->id : freshRuleId();
  enabled = rule ? rule->enabled : true;
  for (const ChainRule& other : state.settings.chains) {
    // The edited rule does not count as an owner, so its own nodes stay free to pick.
    if (rule && other.id == rule->id) continue;
    for (const QString& tag : other.entries) owner.insert(tag, other);
  }
  // With nodes A, B and C, and B held by another rule, free is A, C and bound is B, both in the
  // order of state.nodes.
  for (const QString& tag : state.nodes) (owner.contains(tag) ? bound : free).append(tag);
  if (rule) {
    exit = rule->exit;
    for (const QString& tag : rule->entries) {
      if (!owner.contains(tag)) picked.insert(tag);
    }
  }
}

QString ExitRuleDraft::figure() const {
  return L::format(QStringLiteral("已选 %d"), picked.size()) + QStringLiteral(" · ") +
         L::format(QStringLiteral("%d 个可选"), free.size());
}

// False when no node is free, as nothing can be picked then.
bool ExitRuleDraft::allPicked() const { return !free.isEmpty() && picked.size() == free.size(); }

void ExitRuleDraft::toggleAll() {
  if (allPicked()) {
    picked.clear();
    return;
  }
  picked = QSet<QString>(free.cbegin(), free.cend());
}

void ExitRuleDraft::toggle(const QString& tag) {
  // remove tells whether the tag was there, so one call both tests and unpicks it.
  if (!picked.remove(tag)) picked.insert(tag);
}

// Checks host, port and nodes in that order and returns the first failure with its field.
std::variant<ExitRuleDraft::Failure, ChainRule> ExitRuleDraft::rule() const {
  using Field = Failure::Field;
  const QString host = Format::trimBlanks(exit.host);
  if (host.isEmpty())
    return Failure{L::translate(QStringLiteral("请填写出口代理地址")), Field::host};
  const std::optional<int> port = PortText::read(exit.port);
  if (!port) return Failure{L::translate(QStringLiteral("端口应为 1–65535")), Field::port};
  if (picked.isEmpty())
    return Failure{L::translate(QStringLiteral("请至少选择一个节点")), Field::nodes};

  ChainRule made;
  made.id = ruleID;
  made.enabled = enabled;
  // The user name and password stay as typed, also while authentication is
  // off: the core decides what to do with them.
  made.exit = exit;
  made.exit.name = Format::trimBlanks(exit.name);
  made.exit.host = host;
  made.exit.port = QString::number(*port);
  // TLS is kept for the http type only; the draft's own exit keeps its flag, as made is a copy.
  made.exit.tls = exit.type == QLatin1String("http") && exit.tls;
  // Walks the nodes and not the set, since a QSet has no order to rely on: the entries follow
  // state.nodes.
  for (const QString& tag : state.nodes) {
    if (picked.contains(tag)) made.entries.append(tag);
  }
  return made;
}

std::variant<ExitRuleDraft::Failure, AdvancedSettings> ExitRuleDraft::document(
    const AdvancedSettings& base) const {
  std::variant<Failure, ChainRule> made = rule();
  if (const Failure* failure = std::get_if<Failure>(&made)) return *failure;
  AdvancedSettings document = base;
  const ChainRule& rule = std::get<ChainRule>(made);
  // Replacing in place keeps the rule's position; an id that base does not hold is appended, even
  // when the draft began from an existing rule.
  auto it = std::find_if(document.chains.begin(), document.chains.end(),
                         [&rule](const ChainRule& c) { return c.id == rule.id; });
  if (it != document.chains.end()) {
    *it = rule;
  } else {
    document.chains.append(rule);
  }
  // Adding a rule turns the feature on; editing one leaves the switch alone.
  document.chain_enabled = isNew || base.chain_enabled;
  return document;
}
