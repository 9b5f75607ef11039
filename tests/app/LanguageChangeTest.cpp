/*
 * Changes the language of a running program and checks what is rebuilt and what survives. The
 * sign-in screen stays the same object with its typed text, while the settings page and a pushed
 * sub-page give way to new ones at the same place in the navigation. A test first applies the
 * language, then has languageChanged sent, either directly or through the settings menu, and drops
 * the old content before it looks at the result.
 */
#include "ProgramFixture.h"

#include "account/AuthView.h"
#include "base/L.h"
#include "model/AppEvents.h"
#include "network/LogsPage.h"
#include "network/SettingsPage.h"
#include "shell/AboutDialog.h"
#include "shell/DialogHost.h"
#include "shell/MainView.h"
#include "shell/RootView.h"
#include "ui/controls/FieldBox.h"
#include "ui/rows/LookPickerRow.h"
#include "ui/rows/LookRow.h"
#include "ui/rows/LookSwitchRow.h"
#include "ui/text/TextLabel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

namespace {

// A change of language while the program runs, as the settings page makes it.
class LanguageChangeTest : public ProgramTest {
 protected:
  // The language outlives the fixture. Resetting it in the destructor also covers a test that an
  // assertion ended early.
  ~LanguageChangeTest() override { L::apply(QStringLiteral("zh")); }

  RootView& root() { return *program_->delegate().rootView(); }

  // The page or sub-page the main view shows.
  QWidget* shownPage() {
    // Null while the root shows something other than the main view, such as the sign-in screen.
    // qobject_cast accepts null, so callers can cast the result and check once.
    auto* main = qobject_cast<MainView*>(root().phaseContent());
    return main ? main->content() : nullptr;
  }

  // Lets the old content go, as the event loop would once the change is handled.
  void dropOldContent() {
    // Objects released with deleteLater() wait for a DeferredDelete event, which ordinary event
    // processing can leave queued. Sending it here, for any receiver, makes the deletion happen
    // before the test checks for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
  }

  void chooseLanguage(SettingsPage& page, const QString& nativeName) {
    // The entry is found by its visible text. If none matches, nothing is triggered and the
    // language check in the test fails.
    std::unique_ptr<QMenu> menu(page.parts().language->picker()->buildMenu());
    for (QAction* action : menu->actions()) {
      if (action->text() == nativeName) action->trigger();
    }
  }
};

TEST_F(LanguageChangeTest, SignInScreenKeepsWhatWasTypedAndSpeaksTheNewLanguage) {
  // Not being logged in leads to the sign-in phase, so this test starts the program itself instead
  // of using launch().
  routes.json("GET /v1/hello", R"({"logged_in":false,"app_name":"Yarvo"})");
  program_->delegate().applicationDidFinishLaunching();
  settle();
  ASSERT_EQ(program_->model().phase(), AppModel::Phase::auth);
  auto* screen = qobject_cast<AuthView*>(root().phaseContent());
  ASSERT_NE(screen, nullptr);
  // The time makes the address differ from run to run, so a match later can only come from text
  // the field kept.
  const QString typed = QStringLiteral("someone") + QString::number(QDateTime::currentMSecsSinceEpoch()) + "@example.com";
  screen->parts().email->setText(typed);

  // The language has to be in force before the signal, since whoever handles it translates with
  // the current one.
  L::apply(QStringLiteral("en"));
  emit AppEvents::instance()->languageChanged();
  dropOldContent();

  EXPECT_EQ(root().phaseContent(), screen);
  EXPECT_EQ(screen->parts().email->text(), typed);
  const QString placeholder = screen->parts().email->lineEdit()->placeholderText();
  EXPECT_EQ(placeholder, L::translate(QStringLiteral("邮箱地址")));
  // Guards the check above: if translate() handed its Chinese key back, an untranslated field
  // would pass that one.
  EXPECT_NE(placeholder, QStringLiteral("邮箱地址"));
}

TEST_F(LanguageChangeTest, SettingsChoiceRedrawsTheSamePageKeepsTheDialogAndStopsTheOldPage) {
  routes.json("GET /v1/advanced", R"({"settings":{},"nodes":[]})");
  routes.json("GET /v1/keep-connected", R"({"supported":true,"enabled":false})");
  launch();
  AppModel& m = program_->model();
  m.navigate(Page::settings);
  settle();
  // A QPointer turns null when its widget is deleted, which is how the test sees that the old page
  // went.
  QPointer<SettingsPage> before = qobject_cast<SettingsPage*>(shownPage());
  ASSERT_TRUE(before);

  // The about dialog is open, and the page's keep-connected read is still out.
  before->parts().about->click();
  settle();
  ASSERT_TRUE(m.dialog().has_value());
  const QUuid dialog = m.dialog()->id;
  QPointer<QWidget> about = root().dialogHost()->dialogView();
  ASSERT_NE(qobject_cast<AboutDialog*>(about.data()), nullptr);
  // The route is replaced only after the page has settled, so its first read was answered without
  // the delay. The read started below is still waiting when the page is deleted, and must cope
  // with that.
  ScriptedReply slow = ScriptedReply::json(R"({"supported":true,"enabled":true})");
  slow.delay = std::chrono::milliseconds(300);
  routes.set("GET /v1/keep-connected", slow);
  Tasks::spawn(before->load());

  // The signal is not emitted here: choosing the entry has to apply the language and announce it.
  chooseLanguage(*before, QStringLiteral("English"));
  dropOldContent();

  EXPECT_EQ(L::current(), L::Lang::en);
  EXPECT_FALSE(before) << "the page in the old language is gone";
  auto* after = qobject_cast<SettingsPage*>(shownPage());
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(m.page(), Page::settings);
  EXPECT_EQ(after->parts().autoConnect->findChild<TextLabel*>()->text(), L::translate(QStringLiteral("自动连接")));
  EXPECT_NE(L::translate(QStringLiteral("自动连接")), QStringLiteral("自动连接"));
  // The dialog stayed open, the same one.
  ASSERT_TRUE(m.dialog().has_value());
  EXPECT_EQ(m.dialog()->id, dialog);
  EXPECT_EQ(root().dialogHost()->dialogView(), about.data());
  // The main menu speaks the new language too.
  EXPECT_EQ(program_->delegate().mainMenuAction(QStringLiteral("testLatency"))->text(),
            L::translate(QStringLiteral("延迟测试")));
  // Only the presence of a state is checked, not its value, because the two replies differ in
  // "enabled".
  EXPECT_TRUE(after->keep().has_value());
}

TEST_F(LanguageChangeTest, SubPageIsBuiltAgainAndOnlyItsTimerRuns) {
  routes.json("GET /v1/logs", R"({"lines":[],"verbose":false})");
  launch();
  AppModel& m = program_->model();
  m.navigate(Page::settings);
  // The stack receives a function that makes the page, not the page itself, so the same entry can
  // build a second one later.
  m.push([&m] { return new LogsPage(m); });
  settle();
  QPointer<LogsPage> before = qobject_cast<LogsPage*>(shownPage());
  ASSERT_TRUE(before);
  const QUuid top = m.stack().last().id;

  L::apply(QStringLiteral("ja"));
  emit AppEvents::instance()->languageChanged();
  dropOldContent();

  EXPECT_FALSE(before);
  ASSERT_NE(qobject_cast<LogsPage*>(shownPage()), nullptr);
  EXPECT_EQ(m.stack().last().id, top);
  // Counted after the rebuild, so the reads made while either page opened are left out.
  const int reads = count(QStringLiteral("GET /v1/logs"));
  // One interval at a time, settling in between, so each tick can finish its read. One running
  // timer adds 3 reads; a surviving second one would add 6.
  for (int tick = 0; tick < 3; ++tick) {
    clock.advance(LogsPage::kRefreshMs);
    settle();
  }
  EXPECT_EQ(count(QStringLiteral("GET /v1/logs")), reads + 3);
}

}  // namespace
