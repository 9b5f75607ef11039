#pragma once

#include "core/NetworkModels.h"
#include "core/OffMain.h"
#include "core/SupportModels.h"
#include "core/WalletModels.h"

#include <QCoroTask>
#include <QList>

#include <concepts>
#include <optional>

// A reload's answer mostly repeats the one shown before it. Here, off the
// main thread, each record of the new answer that equals the record at its
// place before takes the earlier one's storage, and a list equal as a whole
// becomes the earlier list itself. The main thread then compares texts and
// lists that share their storage, which stops at their addresses, and a list
// handed over again is known at once: a reload of ten thousand records that
// changed one compares one record's texts on the main thread, not all of them.
//
// Equal values replace equal values: what the new answer says is the same.
namespace Unchanged {

template <class Record>
  requires std::equality_comparable<Record>
void keep(const QList<Record>& before, QList<Record>& after) {
  if (before.isSharedWith(after)) return;
  const qsizetype common = std::min(before.size(), after.size());
  bool all = before.size() == after.size();
  for (qsizetype i = 0; i < common; ++i) {
    const Record& was = before.at(i);
    if (was == after.at(i)) {
      after[i] = was;
    } else {
      all = false;
    }
  }
  if (all) after = before;
}

template <class Value>
void keep(const std::optional<Value>& before, std::optional<Value>& after)
  requires requires(const Value& was, Value& is) { keep(was, is); }
{
  if (before && after) keep(*before, *after);
}

// A ticket with its conversation: the messages, then the ticket as a whole.
inline void keep(const Ticket& before, Ticket& after) {
  keep(before.messages, after.messages);
  if (before == after) after = before;
}

// The invitation with its commission log.
inline void keep(const InviteInfo& before, InviteInfo& after) {
  keep(before.logs, after.logs);
  if (before == after) after = before;
}

// The settings document: its custom rules. The rest is small.
inline void keep(const AdvancedState& before, AdvancedState& after) {
  keep(before.settings.custom_rules, after.settings.custom_rules);
}

// The rule listing: its custom rules. A default line is made afresh with
// each answer and never equals the one before.
inline void keep(const RulesInfo& before, RulesInfo& after) { keep(before.custom, after.custom); }

// Whether a value of the type has records to keep.
template <class Value>
concept Keeps = requires(const Value& before, Value& after) { keep(before, after); };

// The new answer with what it shares with the one before kept, worked out on
// the core link's pool; the caller resumes on its own thread.
template <Keeps Value>
QCoro::Task<Value> kept(Value before, Value after) {
  co_return co_await offMain([before = std::move(before), after = std::move(after)]() mutable {
    keep(before, after);
    return std::move(after);
  });
}

}  // namespace Unchanged
