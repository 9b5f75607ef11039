// The advanced-settings document: lenient decoding with defaults key by key,
// and a save that gives back what the client could not read or does not know.
#include "core/AnswerTypes.h"
#include "core/CoreClient.h"
#include "core/CoreTestUtil.h"
#include "harness/AwaitTask.h"
#include "harness/StandInCore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Checks what the advanced-settings document keeps and loses on its way through decoding, editing
// and saving. JSON text goes through state() into an AdvancedState, a test inspects or changes its
// settings, and toJson() turns them back into text that object() parses for comparison by key. The
// decoding tests pin whether a bad value costs one field, a whole list or the whole answer. The
// round-trip tests pin what a save must still contain afterwards, and the last one runs the cycle
// through a CoreClient and a StandInCore. When decoding fails, state() records a test failure and
// carries on with a default-constructed state.
AdvancedState state(const QByteArray& json) {
  const std::optional<AdvancedState> decoded = Wire::decodeAnswer<AdvancedState>(json);
  EXPECT_TRUE(decoded) << json.toStdString();
  return decoded.value_or(AdvancedState{});
}

// The defaults a maintainer must keep in step with the record: five settings and the node list.
// EXPECT is used throughout, so one run reports each field that differs.
void expectDefaults(const AdvancedState& s) {
  EXPECT_TRUE(s.settings.custom_rules.isEmpty());
  EXPECT_FALSE(s.settings.chain_enabled);
  EXPECT_TRUE(s.settings.chains.isEmpty());
  EXPECT_FALSE(s.settings.lan_share);
  EXPECT_EQ(s.settings.lan_port, 7890);
  EXPECT_TRUE(s.nodes.isEmpty());
}

// Parse errors are not reported here: fromJson() then gives a null document, whose object() is
// empty. Broken JSON therefore shows up in the callers as missing keys.
QJsonObject object(const QByteArray& json) {
  return QJsonDocument::fromJson(json).object();
}

TEST(AdvancedDecoding, EmptySettingsTakeEveryDefault) {
  expectDefaults(state(R"({"settings":{}})"));
  // A null in place of the settings object counts as an empty one, and a node list of the wrong
  // type becomes an empty list.
  expectDefaults(state(R"({"settings":null,"nodes":"x"})"));
  // Nothing is coerced: 80.5 is not a whole number, "yes" is not a boolean and neither is 1. The
  // port ends up as 7890, not as 80.
  expectDefaults(state(R"({"settings":{"lan_port":80.5,"lan_share":"yes","chain_enabled":1}})"));
}

TEST(AdvancedDecoding, StateMustBeAnObject) {
  // Leniency ends at the outermost value. Without an object there is no state to fill with
  // defaults, so decoding yields no value.
  EXPECT_FALSE(Wire::decodeAnswer<AdvancedState>("[]"));
  EXPECT_FALSE(Wire::decodeAnswer<AdvancedState>("null"));
}

TEST(AdvancedDecoding, ExitPortIsTextOnly) {
  const auto number = state(R"({"settings":{"chains":[{"exit":{"port":8080}}]}})");
  // Stops the test before chains[0] is read from a list that could be empty.
  ASSERT_EQ(number.settings.chains.size(), 1);
  // The number 8080 is not turned into text. The port takes its default "1080", while the chain
  // itself is kept.
  EXPECT_EQ(number.settings.chains[0].exit.port, "1080");
  const auto text = state(R"({"settings":{"chains":[{"exit":{"port":"8080"}}]}})");
  EXPECT_EQ(text.settings.chains[0].exit.port, "8080");
}

TEST(AdvancedDecoding, EmptyChainTakesDefaultsAndAFreshIdentity) {
  const auto s = state(R"({"settings":{"chains":[{}, {}]}})");
  ASSERT_EQ(s.settings.chains.size(), 2);
  const ChainRule& chain = s.settings.chains[0];
  // A chain without the key counts as switched on, although the chain_enabled setting defaults to
  // false.
  EXPECT_TRUE(chain.enabled);
  EXPECT_TRUE(chain.entries.isEmpty());
  EXPECT_EQ(chain.exit, ExitProxy{});
  EXPECT_EQ(chain.exit.type, "socks5");
  // The generated id is upper-case hexadecimal in groups of 8-4-4-4-12 without braces. The anchors
  // make braces or lower-case letters fail.
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                  .match(chain.id)
                  .hasMatch())
      << chain.id.toStdString();
  // Two chains without an id in the same document must stay distinguishable, so a fixed fallback
  // id would not do.
  EXPECT_NE(chain.id, s.settings.chains[1].id);
}

TEST(AdvancedDecoding, OneIncompleteRuleLosesTheWholeRuleList) {
  // Rule b has no target. That takes the complete rule a with it, but the damage ends at the list:
  // the port beside it is still read as 9000.
  const auto s = state(R"({"settings":{"custom_rules":[
      {"id":"a","type":"DOMAIN","value":"x.com","target":"direct"},
      {"id":"b","type":"DOMAIN","value":"y.com"}],"lan_port":9000}})");
  EXPECT_TRUE(s.settings.custom_rules.isEmpty());
  EXPECT_EQ(s.settings.lan_port, 9000);
}

TEST(AdvancedDecoding, NonObjectChainLosesTheChainsButBadExitOnlyItsRule) {
  // The 5 is not an object, so chain A is lost along with it.
  EXPECT_TRUE(state(R"({"settings":{"chains":[{"id":"A"},5]}})").settings.chains.isEmpty());
  // Here both elements are objects. The text "x" in place of an exit costs the first chain that
  // exit alone: it becomes a default ExitProxy, and the entries next to it survive.
  const auto s = state(R"({"settings":{"chains":[{"id":"A","exit":"x","entries":["n"]},
      {"id":"B","exit":{"host":"h"}}]}})");
  ASSERT_EQ(s.settings.chains.size(), 2);
  EXPECT_EQ(s.settings.chains[0].exit, ExitProxy{});
  EXPECT_EQ(s.settings.chains[0].entries, QList<QString>{"n"});
  EXPECT_EQ(s.settings.chains[1].exit.host, "h");
}

TEST(AdvancedDecoding, MixedEntriesFallBackAsAWhole) {
  const auto s = state(R"({"settings":{"chains":[{"id":"A","entries":["a",1]}]}})");
  // The 1 is not text, so "a" is dropped too and the list is empty instead of shortened.
  EXPECT_TRUE(s.settings.chains[0].entries.isEmpty());
}

// The switches, the port and the chain's enabled flag differ from their defaults, so a field lost
// in encoding cannot pass for one that was carried over.
AdvancedSettings sample() {
  AdvancedSettings settings;
  settings.custom_rules = {{"0123abcd", "DOMAIN-SUFFIX", "example.com", "proxy"}};
  settings.chain_enabled = true;
  ChainRule chain;
  chain.id = "C1";
  chain.entries = {"HK 01", "JP"};
  // The nine values are matched to the members by position. Reordering the members of ExitProxy
  // would change the meaning of this line.
  chain.exit = ExitProxy{"exit", "http", "h.example", "3128", true, "u", "p", true, "sni.example"};
  chain.enabled = false;
  settings.chains = {chain};
  settings.lan_share = true;
  settings.lan_port = 7000;
  return settings;
}

TEST(AdvancedEncoding, EncodedDocumentDecodesToAnEqualDocument) {
  const AdvancedSettings original = sample();
  const QByteArray json = original.toJson();
  // toJson() writes the settings document alone, while an AdvancedState expects it under
  // "settings", so the wrapper is added by hand.
  const auto decoded = state("{\"settings\":" + json + "}").settings;
  EXPECT_EQ(decoded.custom_rules, original.custom_rules);
  EXPECT_EQ(decoded.chain_enabled, original.chain_enabled);
  EXPECT_EQ(decoded.chains, original.chains);
  EXPECT_EQ(decoded.lan_share, original.lan_share);
  EXPECT_EQ(decoded.lan_port, original.lan_port);
}

TEST(AdvancedEncoding, WritesAllKeysOfEveryRecord) {
  const QJsonObject document = object(sample().toJson());
  // QJsonObject::keys() returns sorted names, which is why the expected lists are alphabetical and
  // not in the order of the members.
  EXPECT_EQ(document.keys(),
            (QStringList{"chain_enabled", "chains", "custom_rules", "lan_port", "lan_share"}));
  EXPECT_EQ(document["custom_rules"][0].toObject().keys(),
            (QStringList{"id", "target", "type", "value"}));
  EXPECT_EQ(document["chains"][0].toObject().keys(),
            (QStringList{"enabled", "entries", "exit", "id"}));
  EXPECT_EQ(document["chains"][0]["exit"].toObject().size(), 9);
  EXPECT_EQ(document["chains"][0]["exit"]["port"], "3128");
}

TEST(AdvancedRoundTrip, UnknownKeysGoBackUnchanged) {
  // An unknown key sits on each of four levels: future in the document, note in the rule, tag in
  // the chain and weight in the exit.
  AdvancedState read = state(R"({"settings":{"lan_port":7890,"future":{"a":[1,2]},
      "custom_rules":[{"id":"r1","type":"DOMAIN","value":"a.com","target":"direct","note":"keep"}],
      "chains":[{"id":"C","entries":[],"exit":{"host":"h","weight":3},"enabled":true,"tag":"t"}]}})");
  // The edits prove that both sides are merged: the new port, target and host must win, while the
  // unknown keys beside them stay.
  read.settings.lan_port = 8000;
  read.settings.custom_rules[0].target = "block";
  read.settings.chains[0].exit.host = "h2";
  const QJsonObject sent = object(read.settings.toJson());
  EXPECT_EQ(sent["future"].toObject(), object(R"({"a":[1,2]})"));
  EXPECT_EQ(sent["lan_port"], 8000);
  EXPECT_EQ(sent["custom_rules"][0]["note"], "keep");
  EXPECT_EQ(sent["custom_rules"][0]["target"], "block");
  EXPECT_EQ(sent["chains"][0]["tag"], "t");
  EXPECT_EQ(sent["chains"][0]["exit"]["weight"], 3);
  EXPECT_EQ(sent["chains"][0]["exit"]["host"], "h2");
}

TEST(AdvancedRoundTrip, MalformedRuleListIsNotDeletedBySaving) {
  const QByteArray rules = R"([{"id":"a","type":"DOMAIN","value":"x.com","target":"direct"},
      {"id":"b","type":"DOMAIN","value":"y.com"}])";
  AdvancedState read = state(R"({"settings":{"custom_rules":)" + rules + "}}");
  // Precondition of the test: rule b has no target, so the client sees no rules at all. An empty
  // list here must not be taken for a deletion by the user.
  ASSERT_TRUE(read.settings.custom_rules.isEmpty());
  read.settings.lan_share = true;
  const QJsonObject unchanged = object(read.settings.toJson());
  // Changing another setting leaves the list as it was received, with a and the incomplete b.
  EXPECT_EQ(unchanged["custom_rules"].toArray(), QJsonDocument::fromJson(rules).array());

  read.settings.custom_rules.append({"c", "IP-CIDR", "10.0.0.0/8", "direct"});
  const QJsonArray added = object(read.settings.toJson())["custom_rules"].toArray();
  // A new rule joins the unreadable list instead of replacing it: a and b come first in their old
  // order, then c, which makes three.
  ASSERT_EQ(added.size(), 3);
  EXPECT_EQ(added[0]["id"], "a");
  EXPECT_EQ(added[1]["id"], "b");
  EXPECT_EQ(added[2]["id"], "c");
}

TEST(AdvancedRoundTrip, RulesTheUserDeletedStayDeleted) {
  // Both rules are complete, so the list was read. What was received must not bring rule a back
  // once it is removed.
  AdvancedState read = state(R"({"settings":{"custom_rules":[
      {"id":"a","type":"DOMAIN","value":"x.com","target":"direct"},
      {"id":"b","type":"DOMAIN","value":"y.com","target":"proxy"}]}})");
  read.settings.custom_rules.removeFirst();
  const QJsonArray sent = object(read.settings.toJson())["custom_rules"].toArray();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0]["id"], "b");
}

TEST(AdvancedRoundTrip, UnreadableValueStaysWhileTheFieldKeepsItsDefault) {
  AdvancedState read = state(R"({"settings":{"lan_port":"7891","chain_enabled":"on"}})");
  EXPECT_EQ(read.settings.lan_port, 7890);
  QJsonObject sent = object(read.settings.toJson());
  // The field still holds 7890, so the save returns the text "7891" as it came and does not write
  // the default over it.
  EXPECT_EQ(sent["lan_port"], "7891");
  EXPECT_EQ(sent["chain_enabled"], "on");
  read.settings.lan_port = 9000;
  sent = object(read.settings.toJson());
  // Once the field has been changed, the edit replaces the unreadable value.
  EXPECT_EQ(sent["lan_port"], 9000);
}

TEST(AdvancedRoundTrip, SaveThroughTheCoreCarriesTheMergedDocument) {
  StandInCore core;
  // Replies are scripted in the order of the calls: this one answers the GET, the "null" below
  // answers the POST.
  core.script(
      ScriptedReply::json(R"({"settings":{"custom_rules":[{"id":"x"}],"v2":true},"nodes":["A"]})"));
  core.script(ScriptedReply::json("null"));
  const CoreClient client("demo", core.clientPaths());
  auto read = awaitTask(client.send<AdvancedState>("GET", "/v1/advanced"));
  ASSERT_TRUE(read.ok());
  // A copy is edited and sent. It still has to carry the unreadable rule and the unknown key v2
  // into the request.
  AdvancedSettings settings = read.value->settings;
  settings.chain_enabled = true;
  ASSERT_TRUE(awaitTask(client.send<AdvancedOK>("POST", "/v1/advanced", settings)).ok());
  // The body is the bare settings document, without the "settings" wrapper and without nodes. Keys
  // the answer did not have are written with their defaults, such as lan_port 7890.
  EXPECT_TRUE(sameJson(core.lastRequest().body,
                       R"({"custom_rules":[{"id":"x"}],"v2":true,"chain_enabled":true,"chains":[],
                           "lan_share":false,"lan_port":7890})"))
      << core.lastRequest().body.toStdString();
}

}  // namespace
