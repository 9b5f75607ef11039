/*
 * Checks the exit rules of the network section, from the parsing of a port up to keyboard and
 * screen reader use of the dialogs. The label and draft tests work mostly on plain values. The
 * page and dialog tests answer "GET /v1/advanced" with prepared JSON, open the page, act on its
 * widgets, and read the last "POST /v1/advanced" body to see what was saved. A dialog is asked for
 * through the page and the model, then built on its own or shown by the main window's host. Saves
 * finish later than the click that starts them, so settle() or run() stands between an action and
 * a check of what was sent.
 */
#include "NetworkFixture.h"

#include "base/Format.h"
#include "model/AdvancedStore.h"
#include "network/BoundNodesDialog.h"
#include "network/ChainEditDialog.h"
#include "network/ChainPage.h"
#include "network/ChainRuleRow.h"
#include "network/NetworkFeature.h"
#include "network/NodeRowsView.h"
#include "network/NodeSub.h"
#include "network/PortText.h"
#include "harness/ActiveWindow.h"
#include "shell/DialogHost.h"
#include "shell/RootView.h"
#include "ui/access/AccessEvents.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/ThemedMenu.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/page/EmptyCard.h"
#include "ui/paint/FocusRing.h"
#include "ui/text/TextLabel.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace network_test {
namespace {

ChainRule chain(const QString& id, const QStringList& entries, const QString& name = QString(),
                const QString& type = QStringLiteral("socks5"), bool enabled = true) {
  ChainRule rule;
  rule.id = id;
  rule.entries = entries;
  rule.exit.name = name;
  rule.exit.type = type;
  rule.exit.host = QStringLiteral("10.0.0.") + id;
  rule.exit.port = QStringLiteral("1080");
  rule.enabled = enabled;
  return rule;
}

// Takes a rule to JSON by way of the real settings writer: it wraps the rule in a settings
// document, serializes that, and picks the single chain out again. The tests therefore hold no
// second list of a rule's keys to keep in step.
QJsonObject toJson(const ChainRule& rule) {
  // The settings are filled by position, so a member added to or moved in AdvancedSettings shifts
  // these values.
  return QJsonDocument::fromJson(AdvancedSettings{{}, false, {rule}, false, 7890, {}}.toJson())
      .object()["chains"]
      .toArray()
      .first()
      .toObject();
}

// Makes the answer to "GET /v1/advanced": the settings under "settings" and the tags of the known
// nodes beside them. A rule may name tags that are not in `nodes`; nothing here checks that.
QByteArray stateJson(const QList<ChainRule>& chains, bool master, const QStringList& nodes) {
  QJsonArray list;
  for (const ChainRule& rule : chains) list.append(toJson(rule));
  QJsonObject settings{{"chains", list}, {"chain_enabled", master}, {"lan_port", 7890}};
  return QJsonDocument(QJsonObject{{"settings", settings}, {"nodes", QJsonArray::fromStringList(nodes)}})
      .toJson(QJsonDocument::Compact);
}

// The same content as stateJson, but as a value, for the draft tests that need neither a page nor
// a route.
AdvancedState state(const QList<ChainRule>& chains, bool master, const QStringList& nodes) {
  AdvancedState s;
  s.settings.chains = chains;
  s.settings.chain_enabled = master;
  s.nodes = nodes;
  return s;
}

// --- Labels and parses -------------------------------------------------------------------

TEST(PortTextTest, ReadsOnlyWholePortsInRange) {
  // Spaces and tabs around the number and one leading plus are accepted, and leading zeros are
  // dropped, so "+080" reads as 80. A trailing newline, full-width digits, hexadecimal and a run
  // of digits too long for an int all give no port, as do 0 and 65536, the values just outside the
  // range.
  const struct {
    const char* text;
    std::optional<int> port;
  } cases[] = {
      {"8080", 8080},   {" \t8080 ", 8080}, {"+80", 80},         {"+080", 80},        {"1", 1},
      {"65535", 65535}, {"0", std::nullopt}, {"65536", std::nullopt}, {"-1", std::nullopt},
      {"-0", std::nullopt}, {"80a", std::nullopt}, {"8 0", std::nullopt}, {"", std::nullopt},
      {" ", std::nullopt}, {"+", std::nullopt}, {"8080\n", std::nullopt}, {"８０", std::nullopt},
      {"99999999999999999999999", std::nullopt}, {"0x50", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PortText::read(u(c.text)), c.port) << '"' << c.text << '"';
  }
}

TEST_F(NetworkTest, ExitRuleLabels) {
  signIn();
  // The name falls back to host:port only when it is empty; two spaces count as a name. The type
  // is compared with its case, so "HTTP" is labelled as SOCKS5 just as "https" is. The preview
  // drops a leading flag and lists at most three nodes, with an ellipsis once there is a fourth.
  const struct {
    const char* name;
    ChainRule rule;
    const char* shownName;
    const char* type;
    const char* preview;
  } cases[] = {
      {"named http", chain("1", {"a", "b"}, "家宽", "http"), "家宽", "HTTP 出口", "a、b"},
      {"unnamed", chain("2", {}, ""), "10.0.0.2:1080", "SOCKS5 出口", ""},
      {"blank name kept", chain("3", {"🇯🇵 Tokyo 01", "b", "c"}, "  "), "  ", "SOCKS5 出口", "Tokyo 01、b、c"},
      {"capital type", chain("4", {"a", "b", "c", "d"}, "x", "HTTP"), "x", "SOCKS5 出口", "a、b、c…"},
      {"other type", chain("5", {"a"}, "x", "https"), "x", "SOCKS5 出口", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChainPage::ruleName(c.rule), u(c.shownName));
    EXPECT_EQ(ChainPage::exitType(c.rule), u(c.type));
    EXPECT_EQ(ChainPage::nodePreview(c.rule), u(c.preview));
  }
  // With no nodes the preview is empty, and the separator before it stays at the end of the line.
  EXPECT_EQ(ChainPage::detailLine(chain("6", {})), u("SOCKS5 出口 · 全部 0 个节点 · "));
  // One node is one node, not "all 1 nodes".
  L::apply(QStringLiteral("en"));
  EXPECT_EQ(ChainPage::detailLine(chain("8", {"a"})), u("SOCKS5 exit · 1 node · a"));
  EXPECT_EQ(ChainPage::detailLine(chain("9", {"a", "b"})), u("SOCKS5 exit · All 2 nodes · a, b"));
  // The names are joined as the language lists them.
  L::apply(QStringLiteral("en"));
  EXPECT_EQ(ChainPage::nodePreview(chain("7", {"a", "b", "c", "d"})), u("a, b, c…"));
  L::apply(QStringLiteral("ja"));
  EXPECT_EQ(ChainPage::nodePreview(chain("7", {"a", "b"})), u("a、b"));
  // Back to Chinese, the language of the expected texts that follow.
  L::apply(QStringLiteral("zh"));

  // Four nodes for four outcomes: region and type both known, no region, a region code with no
  // name, and no type.
  routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"jp","type":"vless","region":"JP"},)"
                               R"({"tag":"bare","type":"trojan"},{"tag":"odd","type":"vmess","region":"ZZ"},)"
                               R"({"tag":"notype","region":"JP"}]})");
  // The nodes have to be in the model before nodeSub can look them up by tag.
  run(model->pollOnce(true));
  EXPECT_EQ(nodeSub(*model, "jp"), Format::region(QStringLiteral("JP")) + " · " + Format::proto(QStringLiteral("vless")));
  EXPECT_EQ(nodeSub(*model, "bare"), u("其他 · ") + Format::proto(QStringLiteral("trojan")));
  // A region that is given but unknown leaves its half empty, whereas a node without a region is
  // put under "其他" (other).
  EXPECT_EQ(nodeSub(*model, "odd"), " · " + Format::proto(QStringLiteral("vmess")));
  EXPECT_EQ(nodeSub(*model, "notype"), Format::region(QStringLiteral("JP")) + " · ");
  // A tag the model does not have gives an empty text, without even the separator.
  EXPECT_EQ(nodeSub(*model, "missing"), QString());
}

// --- What the exit rule dialog edits ----------------------------------------------------------

TEST(ExitRuleDraftTest, NodesHeldElsewhereAreOfferedApart) {
  // Rule 3 is the one edited. Rules 1 and 2 hold a, b and c, so of the five nodes only d and e are
  // free to it, although rule 3 itself names c as well.
  const AdvancedState s = state({chain("1", {"a", "b"}, "first"), chain("2", {"b", "c"}, "second"),
                                 chain("3", {"c", "d", "gone"}, "edited")},
                                false, {"a", "b", "c", "d", "e"});
  const ExitRuleDraft draft(s, s.settings.chains[2]);
  EXPECT_FALSE(draft.isNew);
  EXPECT_EQ(draft.ruleID, QStringLiteral("3"));
  EXPECT_EQ(draft.free, (QList<QString>{"d", "e"}));
  EXPECT_EQ(draft.bound, (QList<QString>{"a", "b", "c"}));
  // A tag two other rules claim belongs to the later one.
  EXPECT_EQ(draft.owner.value("b").id, QStringLiteral("2"));
  // Its own tag that another rule holds starts unpicked; a tag no longer in the
  // node list stays picked without a row.
  EXPECT_EQ(draft.picked, (QSet<QString>{"d", "gone"}));
  EXPECT_EQ(draft.figure(), u("已选 2 · 2 个可选"));
  // As many picked as free, but not the same ones: the button still clears.
  EXPECT_TRUE(draft.allPicked());
  // Worked on a copy, so the draft above stays as it was. The first toggle clears everything,
  // "gone" included; the second picks the free nodes only, so "gone" does not come back.
  ExitRuleDraft cleared = draft;
  cleared.toggleAll();
  EXPECT_TRUE(cleared.picked.isEmpty());
  cleared.toggleAll();
  EXPECT_EQ(cleared.picked, (QSet<QString>{"d", "e"}));

  // No rule given means a new one: it gets an id of its own, 32 characters long, and the default
  // type and port.
  const ExitRuleDraft fresh(state({}, false, {}), std::nullopt);
  EXPECT_TRUE(fresh.isNew);
  EXPECT_EQ(fresh.ruleID.size(), 32);
  EXPECT_EQ(fresh.exit.type, QStringLiteral("socks5"));
  EXPECT_EQ(fresh.exit.port, QStringLiteral("1080"));
  // Nothing picked out of nothing free does not count as all picked, although the two counts are
  // equal.
  EXPECT_FALSE(fresh.allPicked());
  EXPECT_EQ(fresh.figure(), u("已选 0 · 0 个可选"));
}

TEST(ExitRuleDraftTest, SaveChecksInOrderAndWritesTheRuleBack) {
  using Field = ExitRuleDraft::Failure::Field;
  // One rule is already there and the master switch is off, so a saved draft must land at index 1
  // and turn the switch on by itself.
  const AdvancedState s = state({chain("1", {"a"}, "one")}, false, {"a", "b", "c"});
  // The row "blank host first" is wrong in all three parts and expects the address to be named,
  // which fixes where the checks begin. Saved ports are stored in their plain form: " 8080 "
  // becomes "8080" and "+80" becomes "80".
  const struct {
    const char* name;
    const char* host;
    const char* port;
    QSet<QString> picked;
    const char* error;  // none: saved
    Field field;        // what the error names
    const char* storedPort;
  } cases[] = {
      {"spaces around", " 1.2.3.4 ", " 8080 ", {"b"}, nullptr, {}, "8080"},
      {"plus sign", "h", "+80", {"b"}, nullptr, {}, "80"},
      {"blank host first", " \t ", "nonsense", {}, "请填写出口代理地址", Field::host, nullptr},
      {"zero", "h", "0", {"b"}, "端口应为 1–65535", Field::port, nullptr},
      {"too big", "h", "65536", {"b"}, "端口应为 1–65535", Field::port, nullptr},
      {"negative", "h", "-1", {"b"}, "端口应为 1–65535", Field::port, nullptr},
      {"letters", "h", "80a", {"b"}, "端口应为 1–65535", Field::port, nullptr},
      {"inner space", "h", "8 0", {"b"}, "端口应为 1–65535", Field::port, nullptr},
      {"empty port", "h", "", {"b"}, "端口应为 1–65535", Field::port, nullptr},
      {"no nodes", "h", "1080", {}, "请至少选择一个节点", Field::nodes, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new draft for each row, so that nothing typed or picked in one row reaches the next.
    ExitRuleDraft draft(s, std::nullopt);
    draft.exit.host = u(c.host);
    draft.exit.port = u(c.port);
    draft.picked = c.picked;
    const auto made = draft.document(s.settings);
    if (c.error) {
      // Asserted, not just expected, because std::get on the wrong alternative throws.
      ASSERT_TRUE(std::holds_alternative<ExitRuleDraft::Failure>(made));
      EXPECT_EQ(std::get<ExitRuleDraft::Failure>(made),
                (ExitRuleDraft::Failure{u(c.error), c.field}));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<AdvancedSettings>(made));
    const AdvancedSettings& doc = std::get<AdvancedSettings>(made);
    ASSERT_EQ(doc.chains.size(), 2);
    EXPECT_EQ(doc.chains[1].exit.port, u(c.storedPort));
    EXPECT_EQ(doc.chains[1].exit.host, Format::trimBlanks(u(c.host)));
    EXPECT_TRUE(doc.chain_enabled);  // a new rule turns the feature on
  }
}

TEST(ExitRuleDraftTest, SavedRuleKeepsNodeOrderCredentialsAndItsPlace) {
  const AdvancedState s = state({chain("1", {"a"}, "one"), chain("2", {"c", "gone"}, "two")}, false,
                                {"a", "b", "c", "d"});
  // Rule 2 starts with c and "gone" picked. Node a belongs to rule 1, which leaves b, c and d to
  // choose from.
  ExitRuleDraft draft(s, s.settings.chains[1]);
  draft.exit.name = QStringLiteral("  名字\t");
  draft.exit.type = QStringLiteral("socks5");
  draft.exit.tls = true;
  // Credentials are filled in while authentication is off, to show that saving keeps them. Their
  // outer blanks are kept too, since they may be part of the secret, while those of the name are
  // trimmed.
  draft.exit.auth = false;
  draft.exit.username = QStringLiteral(" user ");
  draft.exit.password = QStringLiteral(" secret ");
  draft.exit.sni = QStringLiteral("sni.example");
  // Picked in the order d, b, so that the saved order b, c, d can only come from the node list.
  draft.toggle("d");
  draft.toggle("b");
  const auto made = draft.document(s.settings);
  ASSERT_TRUE(std::holds_alternative<AdvancedSettings>(made));
  const AdvancedSettings& doc = std::get<AdvancedSettings>(made);
  ASSERT_EQ(doc.chains.size(), 2);
  const ChainRule& saved = doc.chains[1];
  EXPECT_EQ(saved.id, QStringLiteral("2"));
  EXPECT_EQ(saved.entries, (QList<QString>{"b", "c", "d"}));  // node order; the gone tag dropped
  EXPECT_EQ(saved.exit.name, u("名字"));
  EXPECT_FALSE(saved.exit.tls);  // only an HTTP exit speaks TLS
  EXPECT_EQ(saved.exit.username, QStringLiteral(" user "));
  EXPECT_EQ(saved.exit.password, QStringLiteral(" secret "));
  EXPECT_EQ(saved.exit.sni, QStringLiteral("sni.example"));
  EXPECT_FALSE(doc.chain_enabled);  // editing leaves the master switch alone

  // The draft still has TLS on: saving as SOCKS5 cleared the flag in the document it made, not in
  // the draft. With the type changed to HTTP, the same draft saves it.
  draft.exit.type = QStringLiteral("http");
  EXPECT_TRUE(std::get<AdvancedSettings>(draft.document(s.settings)).chains[1].exit.tls);
}

// --- The page -------------------------------------------------------------------------------

class ChainPageTest : public NetworkTest {
 protected:
  // Opens the page on the given rules. The route is set first because the page takes its content
  // from it. Unless told otherwise, the nodes are a, b and c.
  std::unique_ptr<ChainPage> page(const QList<ChainRule>& chains, bool master,
                                  const QStringList& nodes = {"a", "b", "c"}) {
    routes.json("GET /v1/advanced", stateJson(chains, master, nodes));
    return showPage<ChainPage>();
  }
};

TEST_F(ChainPageTest, WithoutRulesTheEmptyPanelOffersTheFirstRule) {
  auto p = page({}, false);
  ASSERT_TRUE(p->showsContent());
  EXPECT_EQ(p->rulesTitle(), u("出口规则  0"));
  // With no rules the button of the empty panel takes the place of the usual add button.
  EXPECT_TRUE(p->addButton()->isHidden());
  auto* empty = qobject_cast<EmptyCard*>(p->emptyPanel());
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(empty->actionButton(), nullptr);
  empty->actionButton()->click();
  // A dialog is first a request in the model, with its width; openDialog then gives the test the
  // view to look at.
  ASSERT_TRUE(model->dialog().has_value());
  EXPECT_EQ(model->dialogWidth(), 460);
  auto dialog = openDialog<ChainEditDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->draft().isNew);
}

// Turning the feature on without a rule would have nothing to route through, so the click leads to
// the dialog for a new rule and the switch goes back to off.
TEST_F(ChainPageTest, MasterSwitchWithoutRulesOpensTheDialogAndSavesNothing) {
  auto p = page({}, false);
  p->masterSwitch()->click();
  settle();
  EXPECT_FALSE(p->masterSwitch()->isChecked());
  EXPECT_EQ(count("POST /v1/advanced"), 0);
  ASSERT_TRUE(model->dialog().has_value());
  auto dialog = openDialog<ChainEditDialog>();
  ASSERT_TRUE(dialog);
}

TEST_F(ChainPageTest, MasterSwitchSavesOnlyTheFlagAndTheChipsFollow) {
  // Both rules are sent with the master switch off, but only the second is disabled itself. The
  // waiting chip marks an enabled rule held back by the master switch, so only the first row shows
  // it.
  auto p = page({chain("1", {"a"}, "on"), chain("2", {"b"}, "off", "socks5", false)}, false);
  ASSERT_EQ(p->rows().size(), 2);
  EXPECT_TRUE(p->rows()[0]->waitingChipShown());
  EXPECT_FALSE(p->rows()[1]->waitingChipShown());
  p->masterSwitch()->click();
  // Checked before settle(): the switch and the chips change at once, without waiting for the save
  // to be answered.
  EXPECT_TRUE(p->masterSwitch()->isChecked());
  EXPECT_FALSE(p->rows()[0]->waitingChipShown());
  settle();
  const QJsonObject sent = lastBody("POST /v1/advanced");
  EXPECT_TRUE(sent["chain_enabled"].toBool());
  // The body carries the whole list of rules and not just the flag, so each rule's own enabled
  // state and nodes must come through unchanged.
  const QJsonArray chains = sent["chains"].toArray();
  ASSERT_EQ(chains.size(), 2);
  EXPECT_TRUE(chains[0]["enabled"].toBool());
  EXPECT_FALSE(chains[1]["enabled"].toBool());
  EXPECT_EQ(chains[1]["entries"].toArray().first().toString(), QStringLiteral("b"));
}

TEST_F(ChainPageTest, RuleSwitchKeepsItsBindings) {
  auto p = page({chain("1", {"a", "b"}, "one")}, true);
  ChainRuleRow* row = p->rows().first();
  // Turns off one rule while the master switch stays on.
  row->toggle()->click();
  settle();
  const QJsonObject rule = lastBody("POST /v1/advanced")["chains"].toArray().first().toObject();
  EXPECT_FALSE(rule["enabled"].toBool());
  EXPECT_EQ(rule["entries"].toArray().size(), 2);
  // The same row object must still be there, so a pointer to a row outlives a change to its rule.
  EXPECT_EQ(p->rows().first(), row);  // updated in place
  EXPECT_FALSE(row->toggle()->isChecked());
  // The caller owns the menu. Its wording follows the rule as it now is: once disabled, it offers
  // "启用" (enable).
  std::unique_ptr<QMenu> menu(p->rowMenu(row->rule()));
  EXPECT_NE(entry(menu.get(), u("启用")), nullptr);
}

TEST_F(ChainPageTest, DeletingTheLastRuleTurnsTheFeatureOffAndSaysSo) {
  signIn();
  auto p = page({chain("1", {"a"}, "one")}, true);
  std::unique_ptr<QMenu> menu(p->rowMenu(p->rows().first()->rule()));
  // Only deletion is marked as destructive; editing, in the same menu, is not.
  EXPECT_TRUE(ThemedMenu::destructive(entry(menu.get(), u("删除"))));
  EXPECT_FALSE(ThemedMenu::destructive(entry(menu.get(), u("编辑"))));
  entry(menu.get(), u("删除"))->trigger();
  settle();
  const QJsonObject sent = lastBody("POST /v1/advanced");
  EXPECT_TRUE(sent["chains"].toArray().isEmpty());
  // The master switch was on before, so the deletion of the last rule is what cleared it: the
  // feature is not left on with no rules.
  EXPECT_FALSE(sent["chain_enabled"].toBool());
  EXPECT_EQ(model->toast(), u("已删除规则"));
}

TEST_F(ChainPageTest, FailedDeletionIsReportedAsAFailureOnly) {
  signIn();
  auto p = page({chain("1", {"a"}, "one"), chain("2", {"b"}, "two")}, true);
  // Only the save is made to fail; the page has already loaded its two rules.
  routes.error("POST /v1/advanced", u("保存失败"), QString(), 500);
  QStringList toasts;
  // Each toast is collected as it appears, since the model holds only the current one. A success
  // message quickly replaced by the failure would be missed if only the final toast were read.
  // Signals that clear the toast are skipped.
  QObject::connect(model.get(), &AppModel::toastChanged, p.get(), [&] {
    if (model->toast()) toasts.append(*model->toast());
  });
  // remove() is run to its end here instead of being triggered from the menu, so the failure has
  // been handled before the toasts are compared.
  run(p->remove(p->rows().first()->rule()));
  EXPECT_EQ(toasts, QStringList{u("保存失败")});
  // The edit stays on screen until the page is opened again.
  EXPECT_EQ(p->rows().size(), 1);
}

TEST_F(ChainPageTest, BoundNodesDialogNumbersTheRuleNodes) {
  signIn();
  // None of these tags is among the settings' nodes a, b and c, so the region and protocol shown
  // must come from the nodes the model holds. "unknown" is not there either, and its row has an
  // empty sub text.
  auto p = page({chain("1", {"🇯🇵 Tokyo 01", "Frankfurt", "unknown"}, "one", "http")}, true);
  p->showNodes(p->rows().first()->rule());
  EXPECT_EQ(model->dialogWidth(), 480);
  auto dialog = openDialog<BoundNodesDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(BoundNodesDialog::title(p->rows().first()->rule()), u("已绑定节点 · 3"));
  NodeRowsView* rows = dialog->rows();
  ASSERT_EQ(rows->tags().size(), 3);
  EXPECT_EQ(rows->subOf(0), Format::region(QStringLiteral("JP")) + " · " + Format::proto(QStringLiteral("vless")));
  EXPECT_EQ(rows->subOf(1), u("其他 · ") + Format::proto(QStringLiteral("hysteria2")));
  EXPECT_EQ(rows->subOf(2), QString());
  // The list may be at most 420 high; a longer one scrolls inside the dialog.
  EXPECT_LE(dialog->scrollArea()->maximumHeight(), 420);
}

// --- The exit rule dialog -----------------------------------------------------------------------

class ChainDialogTest : public ChainPageTest {
 protected:
  // Opens the dialog through the page but outside a main window; the caller owns it. Enough for
  // tests that do not depend on which widget has the focus.
  std::unique_ptr<ChainEditDialog> dialogFor(ChainPage& p, const std::optional<ChainRule>& rule) {
    p.edit(rule);
    return openDialog<ChainEditDialog>();
  }
  // The new exit rule's dialog, opened in the main window shown and active
  // at `size`; none when the window never became active.
  ChainEditDialog* newRuleInWindow(RootView& root, ChainPage& p, QSize size) {
    return ruleInWindow(root, p, size, std::nullopt);
  }
  // The dialog of `rule` (none: a new one), opened so.
  ChainEditDialog* ruleInWindow(RootView& root, ChainPage& p, QSize size,
                                const std::optional<ChainRule>& rule) {
    // Keyboard focus is only given in an active window, so without one there is nothing to test
    // and the caller's check for null fails.
    if (!showActive(root, size)) return nullptr;
    p.edit(rule);
    settle();
    // The dialog belongs to the host in `root`, so the pointer must not be deleted or used after
    // `root` is gone. The cast gives null when the host shows no dialog or another kind.
    return qobject_cast<ChainEditDialog*>(root.dialogHost()->dialogView());
  }
  // Sets a field as if the user had typed. setText alone does not emit textEdited, which Qt keeps
  // for edits by the user, so a form listening for it would miss the change.
  static void type(QLineEdit* field, const QString& text) {
    field->setText(text);
    emit field->textEdited(text);
  }
  // Chooses a segment by its index with a left button release at its centre. The release alone is
  // sent, with no press before it; no button is held any more, hence Qt::NoButton for the buttons.
  static void pick(Segmented* control, int index) {
    const QPointF at = control->segmentRect(index).center();
    QMouseEvent release(QEvent::MouseButtonRelease, at, control->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(control, &release);
  }
};

TEST(ChainDialogHeight, FollowsTheMainWindow) {
  // The form gets what the window leaves after the rest of the dialog, held between 220 and 440:
  // 500 - 150 gives 350, 1000 - 150 = 850 is cut to 440, and 300 - 150 = 150 is raised to 220.
  // With no window height known it gets the full 440.
  EXPECT_EQ(ChainEditDialog::formHeight(500, 150), 350);
  EXPECT_EQ(ChainEditDialog::formHeight(1000, 150), 440);
  EXPECT_EQ(ChainEditDialog::formHeight(300, 150), 220);
  EXPECT_EQ(ChainEditDialog::formHeight(std::nullopt, 150), 440);
}

// In the smallest window the dialog fits its room: the form scrolls inside it
// and the dialog as a whole does not, so there is one scroll bar and the
// buttons are in view. A taller window gives the form its full height.
TEST_F(ChainDialogTest, TheSmallestWindowScrollsOnlyTheFormAndATallerOneGrowsIt) {
  signIn();
  // Twelve nodes make the form longer than its room, so that it has to scroll. The other tests of
  // the scrolled form use the same list.
  auto p = page({}, false, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
  RootView root(*model);
  root.resize(760, 560);
  root.show();
  p->edit(std::nullopt);
  settle();
  DialogHost& host = *root.dialogHost();
  auto* dialog = qobject_cast<ChainEditDialog*>(host.dialogView());
  ASSERT_NE(dialog, nullptr);
  QScrollBar* outer = host.scrollArea()->verticalScrollBar();
  // A maximum of 0 means the outer area has nothing to scroll.
  EXPECT_EQ(outer->maximum(), 0);
  const QWidget* viewport = host.scrollArea()->viewport();
  // The button's rectangle is moved into the viewport's coordinates; otherwise it would be
  // relative to its own parent and could not be compared.
  const QRect save(dialog->parts().save->mapTo(viewport, QPoint(0, 0)),
                   dialog->parts().save->size());
  EXPECT_TRUE(viewport->rect().contains(save));
  // Strictly below 440 shows that the form did give way, and not below 220 that it kept its least
  // height.
  const int small = dialog->parts().form->height();
  EXPECT_GE(small, 220);
  EXPECT_LT(small, 440);

  root.resize(980, 1000);
  settle();
  EXPECT_EQ(outer->maximum(), 0);
  // The open dialog follows the resize; it is not opened again.
  EXPECT_EQ(dialog->parts().form->height(), 440);
}

// Tab from the last button wraps round to the name at the top of the form,
// which scrolls back up to show it: a key typed next lands in sight.
TEST_F(ChainDialogTest, TabFromTheLastButtonWrapsToTheNameAndTheFormShowsIt) {
  signIn();
  auto p = page({}, false, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
  RootView root(*model);
  ChainEditDialog* dialog = newRuleInWindow(root, *p, {760, 560});
  ASSERT_NE(dialog, nullptr);
  auto* form = qobject_cast<QScrollArea*>(dialog->parts().form);
  ASSERT_NE(form, nullptr);
  ASSERT_GT(form->verticalScrollBar()->maximum(), 0) << "the form scrolls in the smallest window";
  // Scrolled to the end first, so the name is out of sight and only the form's own scrolling can
  // bring it back.
  form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
  dialog->parts().save->setFocus(Qt::TabFocusReason);
  settle();
  // Each Tab goes to whatever has the focus at that moment. The limit of 40 ends the loop if the
  // name is never reached, and the assertion after it then fails.
  for (int i = 0; i < 40 && QApplication::focusWidget() != dialog->parts().name; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  ASSERT_EQ(QApplication::focusWidget(), dialog->parts().name);
  settle();
  const QWidget* viewport = form->viewport();
  const QRect name(dialog->parts().name->mapTo(viewport, QPoint(0, 0)),
                   dialog->parts().name->size());
  EXPECT_TRUE(viewport->rect().contains(name)) << "the name is out of sight";
}

// A failed check gives the focus to the part of the form it names, in sight
// below the dialog's title however the form was scrolled, its text selected:
// the address, the port, else the node list.
TEST_F(ChainDialogTest, AFailedCheckPutsTheFocusOnThePartItNamesInSight) {
  signIn();
  auto p = page({}, false, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
  RootView root(*model);
  ChainEditDialog* dialog = newRuleInWindow(root, *p, {760, 560});
  ASSERT_NE(dialog, nullptr);
  const ChainEditDialog::Parts& parts = dialog->parts();
  auto* form = qobject_cast<QScrollArea*>(parts.form);
  ASSERT_NE(form, nullptr);
  QScrollBar* bar = form->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the form scrolls in the smallest window";
  // The rows run in one dialog in which no node is ever picked. The first therefore lacks both
  // address and nodes and must name the address; the last has a good address and port and so
  // reaches the check of the nodes.
  const struct {
    const char* name;
    const char* host;
    const char* port;
    QWidget* named;
  } cases[] = {
      {"no address", " ", "1080", parts.host},
      {"a port out of range", "10.0.0.9", "80a", parts.port},
      {"no node", "10.0.0.9", "1080", parts.freeRows},
  };
  const QWidget* viewport = form->viewport();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both fields are typed again in each row, so the bad value of the row before is gone.
    type(parts.host, u(c.host));
    type(parts.port, u(c.port));
    // Scrolled to the end, the button that saves pressed by the keyboard.
    bar->setValue(bar->maximum());
    // The focus starts on the save button, outside the part to be named, so the check has to move
    // it.
    parts.save->setFocus(Qt::TabFocusReason);
    QTest::keyClick(parts.save, Qt::Key_Space);
    settle();
    ASSERT_FALSE(parts.error->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), c.named);
    const QRect at(c.named->mapTo(viewport, QPoint(0, 0)), c.named->size());
    // A text field must be in sight as a whole and have its text selected. The node list can be
    // taller than the form's viewport, so for it any visible part is enough.
    if (auto* field = qobject_cast<QLineEdit*>(c.named)) {
      EXPECT_TRUE(viewport->rect().contains(at)) << "the field is not wholly in sight";
      EXPECT_EQ(field->selectedText(), field->text());
    } else {
      EXPECT_TRUE(viewport->rect().intersects(at)) << "the node list is out of sight";
    }
  }
  // A failed check stops before the request: none of the three attempts was sent.
  EXPECT_EQ(count("POST /v1/advanced"), 0);
}

// An exit rule opened to be edited starts on its name, selected: what the
// user types replaces it.
TEST_F(ChainDialogTest, AnEditedRuleOpensWithItsNameSelected) {
  signIn();
  const ChainRule rule = chain("1", {"a"}, QStringLiteral("家宽"));
  auto p = page({rule}, true);
  RootView root(*model);
  ChainEditDialog* dialog = ruleInWindow(root, *p, {760, 560}, rule);
  ASSERT_NE(dialog, nullptr);
  QLineEdit* name = dialog->parts().name;
  ASSERT_EQ(QApplication::focusWidget(), name);
  EXPECT_EQ(name->selectedText(), u("家宽"));
  // Typed without clearing the field first: the selection is what makes "x" replace the name
  // instead of being added to it. The draft follows the typing, before any save.
  QTest::keyClicks(name, u("x"));
  EXPECT_EQ(name->text(), u("x"));
  EXPECT_EQ(dialog->draft().exit.name, u("x"));
}

// The ring of the current node row runs along the inside of the row's edge,
// clear of the row's check box.
TEST_F(ChainDialogTest, TheRingOfAPickedRowRunsClearOfItsCheckBox) {
  signIn();
  auto p = page({}, false, {"a", "b"});
  auto dialog = dialogFor(*p, std::nullopt);
  ASSERT_TRUE(dialog);
  NodeRowsView* rows = dialog->parts().freeRows;
  ASSERT_NE(rows, nullptr);
  // The rows get a fixed width, as the dialog is not laid out in a window here.
  rows->resize(360, rows->height());
  const QRect row = rows->rowRect(0);
  const QRect ring = row.adjusted(1, 1, -1, -1);  // where the ring is drawn, FocusRing::kWidth wide
  // The ring's own width is taken off at the left and right, where the check box could touch it.
  // Above and below, the box is only held within the ring's outer edge.
  const QRect clear = ring.adjusted(int(FocusRing::kWidth), 0, -int(FocusRing::kWidth), 0);
  EXPECT_TRUE(clear.contains(rows->checkRect(0))) << "the ring crosses the check box";
}

TEST_F(ChainDialogTest, NewRuleSavesAppendedAndTurnsTheFeatureOn) {
  signIn();
  auto p = page({}, false);
  auto dialog = dialogFor(*p, std::nullopt);
  ASSERT_TRUE(dialog);
  const ChainEditDialog::Parts& parts = dialog->parts();
  EXPECT_EQ(parts.title->text(), u("添加出口规则"));
  EXPECT_EQ(parts.type->selection(), QStringLiteral("socks5"));
  EXPECT_EQ(parts.port->text(), QStringLiteral("1080"));
  // No other rule holds a node, so the part for bound nodes is not built at all and its pointer is
  // null. Code using boundToggle must allow for that.
  EXPECT_EQ(parts.boundToggle, nullptr);
  EXPECT_EQ(parts.selectAll->text(), u("全选可用"));
  type(parts.host, QStringLiteral("203.0.113.7"));
  // Emits the list's signal directly, in place of a click on the row of b.
  parts.freeRows->toggled(QStringLiteral("b"));
  EXPECT_EQ(parts.figure->text(), u("已选 1 · 3 个可选"));
  parts.save->click();
  settle();
  // The dialog closes only once the save has succeeded; compare the failed save below.
  EXPECT_FALSE(model->dialog().has_value());
  const QJsonObject sent = lastBody("POST /v1/advanced");
  EXPECT_TRUE(sent["chain_enabled"].toBool());
  const QJsonObject rule = sent["chains"].toArray().first().toObject();
  EXPECT_EQ(rule["entries"].toArray(), QJsonArray{"b"});
  EXPECT_EQ(rule["exit"]["host"].toString(), QStringLiteral("203.0.113.7"));
  // The page shows the rule the store took, without reading it back.
  EXPECT_EQ(p->rows().size(), 1);
  EXPECT_FALSE(model->toast().has_value());
}

TEST_F(ChainDialogTest, FormRowsFollowTheTypeAndTheCredentialsSwitch) {
  auto p = page({}, false);
  auto dialog = dialogFor(*p, std::nullopt);
  ASSERT_TRUE(dialog);
  const ChainEditDialog::Parts& parts = dialog->parts();
  // isHidden tells whether the row itself was hidden, so it also works for a dialog that is not on
  // screen, where isVisible would be false for every row.
  EXPECT_TRUE(parts.usernameRow->isHidden());
  EXPECT_TRUE(parts.tlsRow->isHidden());
  parts.auth->click();
  EXPECT_FALSE(parts.usernameRow->isHidden());
  EXPECT_FALSE(parts.passwordRow->isHidden());
  EXPECT_EQ(parts.password->echoMode(), QLineEdit::Password);
  type(parts.username, QStringLiteral("u"));
  type(parts.password, QStringLiteral("p"));
  parts.auth->click();
  EXPECT_TRUE(parts.usernameRow->isHidden());
  EXPECT_EQ(dialog->draft().exit.password, QStringLiteral("p"));  // kept while hidden

  pick(parts.type, 1);
  EXPECT_EQ(dialog->draft().exit.type, QStringLiteral("http"));
  EXPECT_FALSE(parts.tlsRow->isHidden());
  // TLS is turned on under HTTP, hidden by SOCKS5 and found on again. The form only hides the
  // choice; leaving it out for SOCKS5 is done when the document is made.
  parts.tls->click();
  pick(parts.type, 0);
  EXPECT_TRUE(parts.tlsRow->isHidden());
  pick(parts.type, 1);
  EXPECT_TRUE(parts.tls->isChecked());
}

TEST_F(ChainDialogTest, FailedSaveStaysOpenAndTheRetryReplacesTheRule) {
  signIn();
  auto p = page({chain("1", {"a"}, "one")}, false, {"a", "b"});
  auto dialog = dialogFor(*p, p->rows().first()->rule());
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->parts().title->text(), u("编辑出口规则"));
  // The refusal carries "auth", and still the app must stay in its main phase with the dialog
  // open, so that the user can correct the rule and try again.
  routes.error("POST /v1/advanced", u("出口不可用"), QStringLiteral("auth"), 400);
  dialog->parts().save->click();
  settle();
  EXPECT_EQ(dialog->error(), u("出口不可用"));
  EXPECT_TRUE(model->dialog().has_value());
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
  // The same dialog now meets a server that accepts, which shows that the failed attempt left it
  // usable.
  routes.json("POST /v1/advanced", "null");
  dialog->parts().freeRows->toggled(QStringLiteral("b"));
  dialog->parts().save->click();
  settle();
  EXPECT_FALSE(model->dialog().has_value());
  const QJsonArray chains = lastBody("POST /v1/advanced")["chains"].toArray();
  // One rule and not two: the retry replaces the rule by its id, and the failed attempt has left
  // no copy behind.
  ASSERT_EQ(chains.size(), 1);
  EXPECT_EQ(chains[0]["entries"].toArray(), (QJsonArray{"a", "b"}));
  // The master switch was off and stays off, as saving an edited rule does not turn it on the way
  // a new rule does.
  EXPECT_FALSE(lastBody("POST /v1/advanced")["chain_enabled"].toBool());
}

TEST_F(ChainDialogTest, AScreenReaderReadsThePickRowsAndTogglesThem) {
  // Installed before the dialog exists: Qt keeps the interface made by the first query, so one
  // made too early would go on being used.
  Accessibility::install();
  NetworkFeature::install(*model);
  auto p = page({chain("1", {"a"}, "first")}, true, {"a", "b", "c"});
  auto dialog = dialogFor(*p, std::nullopt);
  ASSERT_TRUE(dialog);
  const ChainEditDialog::Parts& parts = dialog->parts();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(parts.freeRows);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->text(QAccessible::Name), u("订阅节点"));
  // Node a is held by the rule "first", so the list has only b and c, and child 1 is c.
  ASSERT_EQ(list->childCount(), 2);
  QAccessibleInterface* c = list->child(1);
  EXPECT_TRUE(c->text(QAccessible::Name).startsWith(QStringLiteral("c"))) << c->text(QAccessible::Name).toStdString();
  EXPECT_TRUE(c->state().checkable);
  EXPECT_FALSE(c->state().checked);
  AccessEvents events;
  // Toggled through the accessibility interface, as a screen reader does it, and not by mouse or
  // key. The figure below shows that the draft took the change too.
  c->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  settle();
  EXPECT_TRUE(c->state().checked);
  EXPECT_EQ(parts.figure->text(), u("已选 1 · 2 个可选"));
  const QList<AccessEvents::Event> changed = events.of(QAccessible::StateChanged);
  ASSERT_FALSE(changed.isEmpty());
  EXPECT_EQ(changed.last().child, 1);
  // `changed` tells which state changed, not its new value; that is read from state() above.
  EXPECT_TRUE(changed.last().changed.checked);

  // The nodes another rule holds are read, and cannot be picked.
  parts.boundToggle->click();
  QAccessibleInterface* held = QAccessible::queryAccessibleInterface(parts.boundRows)->child(0);
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->state().disabled);
  EXPECT_TRUE(held->text(QAccessible::Name).contains(u("已绑定：first")));
}

TEST_F(ChainDialogTest, NodesOfOtherRulesAreListedApartWithTheirRule) {
  // Both rules claim a. The later one owns it, so the first bound row reads "second", as in the
  // draft test.
  auto p = page({chain("1", {"a"}, "first"), chain("2", {"a", "b"}, "second")}, true, {"a", "b", "c"});
  auto dialog = dialogFor(*p, std::nullopt);
  ASSERT_TRUE(dialog);
  const ChainEditDialog::Parts& parts = dialog->parts();
  ASSERT_NE(parts.boundToggle, nullptr);
  EXPECT_EQ(parts.freeRows->tags(), (QList<QString>{"c"}));
  // The nodes of other rules start folded away, and the toggle shows them.
  EXPECT_TRUE(parts.boundRows->isHidden());
  parts.boundToggle->click();
  EXPECT_FALSE(parts.boundRows->isHidden());
  EXPECT_EQ(parts.boundRows->subOf(0), u("已绑定：second"));
}

// The nodes to choose take the keyboard as the node grid does: one Tab stop,
// the arrows, Home and End move, Space toggles the row the keyboard is on
// (and Return stays the dialog's save). Rows held by another rule are no stop.
TEST_F(ChainDialogTest, NodesAreChosenFromTheKeyboard) {
  signIn();
  // Node d is held by another rule, so there is a list of bound rows whose focus policy can be
  // checked.
  auto p = page({chain("1", {"d"}, "first")}, true, {"a", "b", "c", "d"});
  RootView root(*model);
  ChainEditDialog* dialog = newRuleInWindow(root, *p, {980, 660});
  ASSERT_NE(dialog, nullptr);
  NodeRowsView* rows = dialog->parts().freeRows;
  ASSERT_EQ(rows->tags(), (QList<QString>{"a", "b", "c"}));
  EXPECT_TRUE(rows->focusPolicy() & Qt::TabFocus);
  EXPECT_FALSE(dialog->parts().boundRows->focusPolicy() & Qt::TabFocus);
  QStringList toggled;
  // Records the tags in the order they are toggled, which tells which row each Space acted on.
  QObject::connect(rows, &NodeRowsView::toggled, rows, [&toggled](const QString& tag) { toggled << tag; });
  rows->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), rows);
  EXPECT_EQ(rows->currentRow(), 0);
  // Starting on a, Down goes to b, which is toggled. End goes to c, and the next Down has nowhere
  // to go, so c is toggled. Home goes to a, and Up stays there, so a comes last. The moves stop at
  // the ends; they neither wrap round nor leave the list.
  QTest::keyClick(rows, Qt::Key_Down);
  QTest::keyClick(rows, Qt::Key_Space);
  QTest::keyClick(rows, Qt::Key_End);
  QTest::keyClick(rows, Qt::Key_Down);
  QTest::keyClick(rows, Qt::Key_Space);
  QTest::keyClick(rows, Qt::Key_Home);
  QTest::keyClick(rows, Qt::Key_Up);
  QTest::keyClick(rows, Qt::Key_Space);
  EXPECT_EQ(toggled, (QStringList{"b", "c", "a"}));
  EXPECT_EQ(dialog->parts().figure->text(), u("已选 3 · 3 个可选"));
  EXPECT_EQ(QApplication::focusWidget(), rows);
}

// A reader hears the row the keyboard moves to, as in the node grid.
TEST_F(ChainDialogTest, AReaderHearsTheRowTheKeyboardMovesTo) {
  Accessibility::install();
  NetworkFeature::install(*model);
  signIn();
  auto p = page({}, true, {"a", "b", "c"});
  RootView root(*model);
  ChainEditDialog* dialog = newRuleInWindow(root, *p, {980, 660});
  ASSERT_NE(dialog, nullptr);
  NodeRowsView* rows = dialog->parts().freeRows;
  rows->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), rows);
  // Recording starts after the list has taken the focus, as only the moves are of interest here.
  AccessEvents events;
  // The reader hears where the keyboard rests, a moment after each move.
  QTest::keyClick(rows, Qt::Key_Down);
  ASSERT_TRUE(events.rest());
  QTest::keyClick(rows, Qt::Key_End);
  ASSERT_TRUE(events.rest());
  const QList<AccessEvents::Event> focus = events.of(QAccessible::Focus);
  // One focus event for each move and no more: Down to row 1, then End to row 2.
  ASSERT_EQ(focus.size(), 2);
  EXPECT_EQ(focus[0].child, 1);
  EXPECT_EQ(focus[1].child, 2);
}

// Taking the focus, the list makes its first row the reader's focus (after
// its own focus event), so that Space is heard to check and uncheck it.
TEST_F(ChainDialogTest, TheFirstRowIsTheReadersFocusAndSpaceIsHeardOnIt) {
  Accessibility::install();
  NetworkFeature::install(*model);
  signIn();
  auto p = page({}, true, {"a", "b", "c"});
  RootView root(*model);
  ChainEditDialog* dialog = newRuleInWindow(root, *p, {980, 660});
  ASSERT_NE(dialog, nullptr);
  NodeRowsView* rows = dialog->parts().freeRows;
  // Recording starts before the focus is set here, because the events of taking the focus are the
  // ones under test.
  AccessEvents events;
  rows->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), rows);
  EXPECT_TRUE(events.of(QAccessible::Focus).isEmpty()) << "not before the list's own focus";
  // The row's event waits for the event loop, which lets the list's own focus event go first. Sent
  // at once, it would be overtaken by that event and the reader would end on the list instead of
  // the row.
  QCoreApplication::processEvents();
  ASSERT_EQ(events.of(QAccessible::Focus).size(), 1);
  EXPECT_EQ(events.of(QAccessible::Focus).first().child, 0);
  // A check box, whose change a reader speaks where a list item's is silent.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(rows)->child(0)->role(), QAccessible::CheckBox);

  // The first Space checks the row and the second unchecks it. Clearing the record each time lets
  // the count of one stand for a single key.
  for (const bool checked : {true, false}) {
    events.clear();
    QTest::keyClick(rows, Qt::Key_Space);
    const QList<AccessEvents::Event> changed = events.of(QAccessible::StateChanged);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().child, 0) << "the row that has the reader's focus";
    // True in both passes, since it only says that the checked state changed. The value itself is
    // read from the row on the next line.
    EXPECT_TRUE(changed.first().changed.checked);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(rows)->child(0)->state().checked, checked);
  }
}

// The exit rule form's controls are heard by their labels, with a field's
// example as its description.
TEST_F(ChainDialogTest, TheExitRuleFormNamesEachControlByItsLabel) {
  Accessibility::install();
  auto p = page({}, true);
  auto dialog = dialogFor(*p, std::nullopt);
  ASSERT_TRUE(dialog);
  const ChainEditDialog::Parts& parts = dialog->parts();
  // The user name is asked for while its row is hidden, as authentication is off: its label must
  // be tied to it from the start and not only once it is shown.
  const struct {
    QWidget* control;
    QString name;
    QString description;
  } cases[] = {
      {parts.name, u("名称（选填）"), u("例如 家宽出口")},
      {parts.host, u("地址"), QStringLiteral("1.2.3.4")},
      {parts.port, u("端口"), QStringLiteral("1080")},
      {parts.type, u("类型"), QString()},
      {parts.auth, u("需要用户名和密码"), QString()},
      {parts.username, u("用户名"), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(c.control);
    EXPECT_EQ(access->text(QAccessible::Name), c.name);
    // An empty description in the table means that it is not checked, not that the control must
    // have none.
    if (!c.description.isEmpty()) EXPECT_EQ(access->text(QAccessible::Description), c.description);
  }
}

}  // namespace
}  // namespace network_test
