#pragma once

#include <nlohmann/json.hpp>

#include <QtGlobal>

// Long lists for the card pages, as a provider with a long history sends
// them: generated orders, tickets, notices, messages of one conversation,
// custom rules and commission entries. Each record is told apart by its
// number; texts vary in length, so that some wrap and some do not.
namespace SampleLists {

using Json = nlohmann::json;

// Order records, newest first, created before `nowS` (seconds): mostly
// completed or cancelled, every 25th awaiting payment.
Json orders(int count, qint64 nowS);
// Closed tickets with ids from 1000, newest first, each with one message.
Json tickets(int count, qint64 nowS);
// Notices with ids from 1000, after the sample ones.
Json notices(int count);
// The earlier messages of a conversation, oldest first, before `beforeS`.
Json messages(int count, qint64 beforeS);
// Custom rules of each type and target, with ids of 32 hex digits.
Json customRules(int count);
// Commission entries, newest first, after the sample ones.
Json commissions(int count, qint64 nowS);

}  // namespace SampleLists
