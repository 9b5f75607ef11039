/*
 * Drives the settings page against canned core answers and checks what the user sees, what is
 * stored and what is sent. A test registers its routes first and builds the page with showPage
 * afterwards, because the page takes its answers from the routes in force while it loads. It then
 * acts through the widgets in parts() or calls saveLan directly, lets pending work finish with
 * settle() or run(), and reads the switches, labels, toast and recorded requests. Routes, request
 * records and the model outlive a single page, so table tests register their route again for each
 * case and compare request counts as differences.
 */
#include "NetworkFixture.h"

#include "harness/PoolHold.h"

#include "model/AdvancedStore.h"
#include "model/AppEvents.h"
#include "model/Appearance.h"
#include "model/LanAddress.h"
#include "model/LoginItem.h"
#include "network/ChainPage.h"
#include "network/LanShareRow.h"
#include "network/LogsPage.h"
#include "network/PortText.h"
#include "network/RulesPage.h"
#include "network/SettingsPage.h"
#include "shell/AboutDialog.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/rows/Dividers.h"
#include "ui/rows/LookPickerRow.h"
#include "ui/rows/LookRow.h"
#include "ui/rows/LookSwitchRow.h"
#include "ui/text/TextLabel.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

namespace network_test {
namespace {

// Wraps the text of a settings object into the whole document the core answers with: {} becomes
// {"settings":{},"nodes":[]}. The text is pasted in unchanged, so it must already be valid JSON.
QByteArray settingsJson(const QByteArray& settings) {
  return R"({"settings":)" + settings + R"(,"nodes":[]})";
}

class SettingsPageTest : public NetworkTest {
 protected:
  // Default answers for tests that do not care about them: keep-connected supported but off,
  // sharing off on port 7890. A test that needs something else registers the same route again
  // before it builds its page.
  SettingsPageTest() {
    routes.json("GET /v1/keep-connected", R"({"supported":true,"enabled":false})");
    routes.json("GET /v1/advanced", settingsJson(R"({"lan_share":false,"lan_port":7890})"));
  }

  static void choose(LookPickerRow* row, const QString& title) {
    // The menu belongs to this call and is deleted on return, so each choice works on a freshly
    // built menu.
    std::unique_ptr<QMenu> menu(row->picker()->buildMenu());
    entry(menu.get(), title)->trigger();
  }

  // Types into the LAN port field as a person would.
  static void typePort(SettingsPage& page, const QString& text) {
    QLineEdit* field = page.parts().lan->portField();
    field->setText(text);
    // QLineEdit::setText emits textChanged but not textEdited, which Qt keeps for edits by the
    // user. Without this line the page would not see the text as typed.
    emit field->textEdited(text);
  }
};

// The settings are looked up in two places: autoConnect and language through defaults(), the theme
// through Defaults::standard(). A setting moved from one to the other fails here.
TEST_F(SettingsPageTest, SwitchesAndPickersAreKeptWhereTheProgramReadsThem) {
  auto page = showPage<SettingsPage>();
  const SettingsPage::Parts& parts = page->parts();
  int changes = 0;
  QObject::connect(model.get(), &AppModel::changed, page.get(), [&changes] { ++changes; });

  parts.autoConnect->toggle()->click();
  EXPECT_TRUE(defaults().boolValue(QStringLiteral("autoConnect")));
  // At least one announcement is required, not exactly one: a click may make the model announce
  // more than once.
  EXPECT_GE(changes, 1);
  parts.autoConnect->toggle()->click();
  EXPECT_FALSE(defaults().boolValue(QStringLiteral("autoConnect")));

  choose(parts.appearance, u("深色"));
  EXPECT_EQ(Defaults::standard().string(QStringLiteral("theme")), QStringLiteral("dark"));
  EXPECT_TRUE(Appearance::isDark());
  EXPECT_EQ(parts.appearance->picker()->selection(), QStringLiteral("dark"));
  choose(parts.appearance, u("跟随系统"));
  EXPECT_EQ(Defaults::standard().string(QStringLiteral("theme")), QStringLiteral("system"));

  int languages = 0;
  QObject::connect(AppEvents::instance(), &AppEvents::languageChanged, page.get(), [&languages] { ++languages; });
  choose(parts.language, QStringLiteral("English"));
  EXPECT_EQ(defaults().string(QStringLiteral("language")), QStringLiteral("en"));
  EXPECT_EQ(L::current(), L::Lang::en);
  EXPECT_EQ(languages, 1);
  // Choosing the language in use again calls nothing.
  choose(page->parts().language, QStringLiteral("English"));
  EXPECT_EQ(languages, 1);
}

// The state of the switch is the existence of a file: turning it on creates the autostart entry,
// turning it off deletes it.
TEST_F(SettingsPageTest, LaunchAtLoginIsTheAutostartEntry) {
  auto page = showPage<SettingsPage>();
  LookSwitchRow* row = page->parts().loginItem;
  EXPECT_EQ(row->subLabel()->text(), u("登录后在系统托盘中启动并自动连接"));
  // The path must lie under the fixture's own folder, since the clicks below really create and
  // delete this file.
  const QString entry = LoginItem::agentPath();
  EXPECT_TRUE(entry.startsWith(folder_.path() + QStringLiteral("/config/autostart/"))) << entry.toStdString();
  EXPECT_TRUE(entry.endsWith(QStringLiteral(".desktop")));
  row->toggle()->click();
  ASSERT_TRUE(QFile::exists(entry));
  QFile file(entry);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("--autostart"));
  EXPECT_TRUE(page->loginItem());
  EXPECT_TRUE(row->isOn());
  // The entry is still open for reading here. On Linux an open file can be unlinked, so its path
  // is gone all the same.
  row->toggle()->click();
  EXPECT_FALSE(QFile::exists(entry));
  EXPECT_FALSE(row->isOn());
}

TEST_F(SettingsPageTest, LaunchAtLoginThatCannotBeWrittenStaysOffAndSaysWhy) {
  signIn();
  // A file where the autostart folder should be: the entry cannot be written.
  QDir().mkpath(folder_.path() + QStringLiteral("/config"));
  QFile blocker(folder_.path() + QStringLiteral("/config/autostart"));
  // Opening for writing is what creates the blocking file, and that works only because its parent
  // folder was made just before.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  auto page = showPage<SettingsPage>();
  page->parts().loginItem->toggle()->click();
  EXPECT_FALSE(page->parts().loginItem->isOn());
  ASSERT_TRUE(model->toast().has_value());
  EXPECT_TRUE(model->toast()->startsWith(u("设置开机启动失败：")));
  // A toast longer than its fixed prefix shows that a reason follows the colon.
  EXPECT_GT(model->toast()->size(), u("设置开机启动失败：").size());
}

// The row shows only when the core answers with supported set to true. A missing "supported"
// counts as false, even next to "enabled":true, and a failed request hides the row as well.
TEST_F(SettingsPageTest, KeepConnectedRowFollowsWhatTheCoreOffers) {
  const struct {
    const char* answer;
    int status;
    bool shown;
    bool on;
  } cases[] = {
      {R"({"supported":true,"enabled":true})", 200, true, true},
      {R"({"supported":false,"enabled":true})", 200, false, false},
      {R"({"enabled":true})", 200, false, false},
      {R"({"error":"no"})", 500, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    routes.json("GET /v1/keep-connected", c.answer, c.status);
    auto page = showPage<SettingsPage>();
    // isHidden() asks about the row itself, while isVisible() would also depend on the widgets
    // around it. The divider must go with the row, or a stray line would be left behind.
    EXPECT_EQ(!page->parts().keep->isHidden(), c.shown);
    EXPECT_EQ(!page->parts().keepDivider->isHidden(), c.shown);
    // For a hidden row the switch position is not compared, so "on" carries no meaning in those
    // cases.
    if (c.shown) EXPECT_EQ(page->parts().keep->isOn(), c.on);
  }
}

// The first click asks for on and the core agrees. The second asks for off and is refused, so the
// switch must return to on and the core's message becomes the toast.
TEST_F(SettingsPageTest, KeepConnectedTakesTheCoresAnswerOrStaysAsItWas) {
  signIn();
  auto page = showPage<SettingsPage>();
  routes.json("POST /v1/keep-connected", R"({"supported":true,"enabled":true})");
  page->parts().keep->toggle()->click();
  settle();
  EXPECT_TRUE(lastBody("POST /v1/keep-connected")["enabled"].toBool());
  EXPECT_TRUE(page->parts().keep->isOn());
  routes.error("POST /v1/keep-connected", u("内核不支持"), QStringLiteral("auth"), 400);
  page->parts().keep->toggle()->click();
  settle();
  EXPECT_EQ(model->toast(), u("内核不支持"));
  EXPECT_TRUE(page->parts().keep->isOn());
  // The refusal is of kind "auth", yet it must not throw the signed-in user out of the main phase.
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
}

// Three custom rules give a count, none gives the default text. For exit rules the master switch
// comes first: with chain_enabled false, one enabled chain still gives the default text. With it
// true, x is enabled, y is not and z has no "enabled" key, which counts as enabled, so the
// subtitle says 2.
TEST_F(SettingsPageTest, SubtitlesCountRulesAndEnabledExitRules) {
  const struct {
    const char* settings;
    const char* rules;
    const char* chain;
  } cases[] = {
      {R"({})", "默认规则 · 可添加自定义", "为节点绑定自己的出口"},
      {R"({"custom_rules":[{"id":"1","type":"DOMAIN","value":"a","target":"direct"},)"
       R"({"id":"2","type":"DOMAIN","value":"b","target":"direct"},)"
       R"({"id":"3","type":"DOMAIN","value":"c","target":"direct"}],)"
       R"("chain_enabled":false,"chains":[{"id":"x","enabled":true}]})",
       "3 条自定义规则", "为节点绑定自己的出口"},
      {R"({"chain_enabled":true,"chains":[{"id":"x","enabled":true},{"id":"y","enabled":false},{"id":"z"}]})",
       "默认规则 · 可添加自定义", "2 条出口规则已启用"},
      {R"({"chain_enabled":true,"chains":[{"id":"x","enabled":false}]})", "默认规则 · 可添加自定义",
       "为节点绑定自己的出口"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    routes.json("GET /v1/advanced", settingsJson(c.settings));
    auto page = showPage<SettingsPage>();
    EXPECT_EQ(page->parts().rules->subLabel()->text(), u(c.rules));
    EXPECT_EQ(page->parts().chain->subLabel()->text(), u(c.chain));
  }
}

// The rules page covers the settings page, which goes in the main thread's
// turn: its copy of the document (thousands of rules) is freed by a worker.
TEST_F(SettingsPageTest, ThePagesDocumentIsFreedOnAWorkerWhenThePageGoes) {
  routes.json(
      "GET /v1/advanced",
      settingsJson(R"({"custom_rules":[{"id":"1","type":"DOMAIN","value":"a","target":"direct"},)"
                   R"({"id":"2","type":"DOMAIN","value":"b","target":"proxy"}]})"));
  auto page = showPage<SettingsPage>();
  ASSERT_TRUE(page->store()->state().has_value());
  // Shares the page's rules; once the page lets go, this copy is the last holder.
  const QList<CustomRule> rules = page->store()->state()->settings.custom_rules;
  // The list must not be empty: an empty QList has no block of its own to share, so isDetached()
  // would say nothing about other holders.
  ASSERT_EQ(rules.size(), 2);
  // Not detached means someone else still holds the same data, here the page's store.
  ASSERT_FALSE(rules.isDetached());
  // While the pool is held, a free handed to a worker cannot run. If the list is still shared
  // after the page is gone, the main thread did not do the freeing.
  PoolHold hold;
  page.reset();
  EXPECT_FALSE(rules.isDetached()) << "the page freed its document on the main thread";
  // The check below follows at once, so it relies on release() returning only after the queued
  // free has run.
  hold.release();
  EXPECT_TRUE(rules.isDetached());
}

TEST_F(SettingsPageTest, RowsLeadToTheirPagesAndTheAboutDialog) {
  auto page = showPage<SettingsPage>();
  const struct {
    LookRow* row;
    const char* page;
  } rows[] = {{page->parts().rules, "RulesPage"}, {page->parts().chain, "ChainPage"}, {page->parts().logs, "LogsPage"}};
  for (const auto& r : rows) {
    r.row->click();
    ASSERT_FALSE(model->stack().isEmpty());
    // view() builds a widget that the caller has to delete, as does the dialog's view() below.
    std::unique_ptr<QWidget> pushed(model->stack().last().view());
    EXPECT_EQ(pushed->objectName(), QLatin1String(r.page));
    // Empties the way for the next row: with a page left on the stack, a row that pushes nothing
    // would still pass the isEmpty check.
    model->back();
  }
  EXPECT_EQ(page->parts().about->titleLabel()->text(), u("关于 Yarvo"));
  page->parts().about->click();
  ASSERT_TRUE(model->dialog().has_value());
  EXPECT_EQ(model->dialogWidth(), 420);
  EXPECT_FALSE(model->dialogLocked());
  std::unique_ptr<QWidget> about(model->dialog()->view());
  EXPECT_NE(qobject_cast<AboutDialog*>(about.get()), nullptr);
}

// --- LAN sharing -------------------------------------------------------------------------

TEST_F(SettingsPageTest, LanRowWaitsForTheDocument) {
  routes.error("GET /v1/advanced", u("读取失败"), QString(), 500);
  auto page = showPage<SettingsPage>();
  EXPECT_FALSE(page->parts().lan->switchRow()->toggle()->isEnabled());
  EXPECT_TRUE(page->parts().lan->box()->isHidden());
  // The document could not be read, so 7890 is the page's own fallback, not an answer from the
  // core.
  EXPECT_EQ(page->lanPort(), QStringLiteral("7890"));
  // Called directly because the disabled switch cannot be clicked. Without a loaded document
  // nothing may be sent, not even by this way in.
  run(page->saveLan(true));
  EXPECT_EQ(count("POST /v1/advanced"), 0);
}

// The stored state is sharing off on port 7000. Typing 7897 and turning sharing on asks the check;
// "ok":false stops the save, shows the reason or a default text, and puts 7000 back. Only an
// explicit false blocks: an answer without "ok" and a check that fails with 500 both let the save
// through. Ports run from 1 to 65535; a space or tab around the number is accepted, a line break
// is not.
TEST_F(SettingsPageTest, LanSavesFollowTheTypedPortAndTheCheck) {
  const struct {
    const char* name;
    bool share;
    const char* typed;
    const char* check;  // the check's answer; null: the check fails
    int checkStatus;
    const char* toast;  // null: none
    bool saved;
    // Compared only when something is saved; the 0 in the other rows is a filler.
    qint64 savedPort;
    const char* field;  // the port field afterwards
  } cases[] = {
      {"turn on", true, "7890", R"({"ok":true})", 200, nullptr, true, 7890, "7890"},
      {"blanks around", true, " 8000\t", R"({})", 200, nullptr, true, 8000, " 8000\t"},
      {"check cannot be made", true, "8001", R"({"error":"x"})", 500, nullptr, true, 8001, "8001"},
      {"taken, no reason", true, "7897", R"({"ok":false})", 200, "端口已被其他程序占用", false, 0, "7000"},
      {"taken with reason", true, "7897", R"({"ok":false,"error":"端口被占用"})", 200, "端口被占用", false, 0, "7000"},
      {"zero", true, "0", R"({"ok":true})", 200, "端口应为 1–65535", false, 0, "7000"},
      {"too big", true, "65536", R"({"ok":true})", 200, "端口应为 1–65535", false, 0, "7000"},
      {"letters", true, "abc", R"({"ok":true})", 200, "端口应为 1–65535", false, 0, "7000"},
      {"line break", true, "8000\n", R"({"ok":true})", 200, "端口应为 1–65535", false, 0, "7000"},
      {"empty", false, "", R"({"ok":true})", 200, "端口应为 1–65535", false, 0, "7000"},
      {"unchanged", false, "7000", R"({"ok":true})", 200, nullptr, false, 0, "7000"},
      {"off with a new port, unchecked", false, "65535", R"({"ok":false})", 200, nullptr, true, 65535, "65535"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    routes.json("GET /v1/advanced", settingsJson(R"({"lan_share":false,"lan_port":7000})"));
    // The route carries the parsed number, so " 8000\t" registers port=8000. Text that is no valid
    // port registers port=0, which is not expected to be asked for.
    routes.json(QStringLiteral("GET /v1/lan/check?port=") + QString::number(PortText::read(u(c.typed)).value_or(0)),
                c.check, c.checkStatus);
    auto page = showPage<SettingsPage>();
    // Clears the toast of the case before, since all cases share one model.
    model->show(QString());
    const int checks = int(std::count_if(recorded().cbegin(), recorded().cend(), [](const RecordedRequest& r) {
      return r.target.startsWith(QLatin1String("/v1/lan/check"));
    }));
    const int saves = count("POST /v1/advanced");
    typePort(*page, u(c.typed));
    run(page->saveLan(c.share));
    EXPECT_EQ(model->toast().value_or(QString()), c.toast ? u(c.toast) : QString());
    EXPECT_EQ(count("POST /v1/advanced") - saves, c.saved ? 1 : 0);
    if (c.saved) {
      EXPECT_EQ(lastBody("POST /v1/advanced")["lan_port"].toInteger(), c.savedPort);
      EXPECT_EQ(lastBody("POST /v1/advanced")["lan_share"].toBool(), c.share);
    }
    const int checksNow = int(std::count_if(recorded().cbegin(), recorded().cend(), [](const RecordedRequest& r) {
      return r.target.startsWith(QLatin1String("/v1/lan/check"));
    }));
    // Only turning sharing on with a good new port asks whether it is free.
    EXPECT_EQ(checksNow - checks, c.share && PortText::read(u(c.typed)) ? 1 : 0);
    // After a save the field keeps the text exactly as typed, blanks included. After a rejected
    // port it goes back to the stored 7000.
    EXPECT_EQ(page->parts().lan->portField()->text(), u(c.field));
  }
}

TEST_F(SettingsPageTest, SharingShowsTheAddressToEnterAndCopiesIt) {
  signIn();
  routes.json("GET /v1/advanced", settingsJson(R"({"lan_share":true,"lan_port":7070})"));
  auto page = showPage<SettingsPage>();
  LanShareRow* lan = page->parts().lan;
  EXPECT_FALSE(lan->box()->isHidden());
  EXPECT_TRUE(lan->switchRow()->isOn());
  EXPECT_EQ(lan->switchRow()->subLabel()->text(), u("同一网络的设备在代理设置里填下面的地址"));
  // Built from this machine's real address at run time, so the test holds on any network, and also
  // with none, when the text starts with a dash.
  const QString address = LanShareRow::addressText(LanAddress::current(), 7070);
  EXPECT_EQ(lan->address()->text(), address);
  EXPECT_EQ(lan->address()->textFormat(), Qt::PlainText);
  lan->copyButton()->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
  EXPECT_EQ(model->toast(), u("已复制"));

  // Turning it off saves without asking about the port, and the box goes.
  lan->switchRow()->toggle()->click();
  settle();
  EXPECT_FALSE(lastBody("POST /v1/advanced")["lan_share"].toBool());
  EXPECT_TRUE(lan->box()->isHidden());
  EXPECT_EQ(lan->switchRow()->subLabel()->text(), u("让同一网络的手机、电脑通过本机上网"));
}

// The model announces a change with every poll: the page follows the rows
// the model holds, and does not read the network interfaces again for each.
TEST_F(SettingsPageTest, ModelChangesRedrawOnlyTheRowsTheModelHolds) {
  signIn();
  routes.json("GET /v1/advanced", settingsJson(R"({"lan_share":true,"lan_port":7070})"));
  auto page = showPage<SettingsPage>();
  QLabel* address = page->parts().lan->address();
  const QString drawn = QStringLiteral("drawn before");
  // A marker that no real address can equal: if the LAN row were redrawn, it would be overwritten.
  address->setText(drawn);
  // Written behind the switch's back, so the row can turn on only by following the model's
  // announcement in the next line.
  defaults().set(QStringLiteral("autoConnect"), true);
  model->objectWillChange();
  EXPECT_TRUE(page->parts().autoConnect->isOn());
  EXPECT_EQ(address->text(), drawn);
}

// Without an address the port is still shown after the dash.
TEST(LanAddressText, NamesTheAddressOrADash) {
  EXPECT_EQ(LanShareRow::addressText(QStringLiteral("192.168.1.5"), 7890), QStringLiteral("192.168.1.5:7890"));
  EXPECT_EQ(LanShareRow::addressText(std::nullopt, 7890), u("—:7890"));
}

// Opening the field's context menu or switching windows takes the focus only for a while, so the
// half-typed port must not be saved then. The other reasons mean the user has moved on within the
// page.
TEST_F(SettingsPageTest, ThePortIsSavedWhenTheFocusLeavesTheFieldNotForAMenuOrAnotherWindow) {
  struct Case {
    const char* name;
    Qt::FocusReason reason;
    bool saves;
  };
  const Case cases[] = {
      {"context menu", Qt::PopupFocusReason, false},
      {"another window", Qt::ActiveWindowFocusReason, false},
      {"tab", Qt::TabFocusReason, true},
      {"click elsewhere", Qt::MouseFocusReason, true},
      {"shortcut", Qt::ShortcutFocusReason, true},
  };
  routes.json("GET /v1/advanced", settingsJson(R"({"lan_share":true,"lan_port":7070})"));
  routes.json("GET /v1/lan/check?port=9000", R"({"ok":true})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new page reads 7070 again, so 9000 counts as a new port in each case, whatever the case
    // before has sent.
    auto page = showPage<SettingsPage>();
    const int saves = count("POST /v1/advanced");
    typePort(*page, QStringLiteral("9000"));
    QFocusEvent left(QEvent::FocusOut, c.reason);
    // The event is delivered straight to the field, so the reason is exactly the one in the table
    // and no real window has to gain or lose the focus.
    QCoreApplication::sendEvent(page->parts().lan->portField(), &left);
    settle();
    EXPECT_EQ(count("POST /v1/advanced") - saves, c.saves ? 1 : 0);
  }
}

// Enter on an unchanged port, with sharing already on, leaves nothing to store, so no request goes
// out.
TEST_F(SettingsPageTest, SubmittingTheSavedPortSendsNothing) {
  routes.json("GET /v1/advanced", settingsJson(R"({"lan_share":true,"lan_port":7070})"));
  auto page = showPage<SettingsPage>();
  QLineEdit* field = page->parts().lan->portField();
  EXPECT_EQ(field->text(), QStringLiteral("7070"));
  emit field->returnPressed();
  settle();
  EXPECT_EQ(count("POST /v1/advanced"), 0);
}

}  // namespace
}  // namespace network_test
