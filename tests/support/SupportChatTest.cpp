/*
 * Tests the support chat in two parts. The rules are static functions checked on tables of input:
 * which addresses count as the vendor's, how the e-mail is added, what the script holds, and where
 * the panel sits. The panel tests then open a chat on a fake engine, play the engine by calling
 * the window's events, and read back what the window was asked to do. One chat at a time is
 * reached through SupportChat::current(), and without a usable engine it shows a panel of the
 * program's own. Timeouts are reached by moving the clock, not by waiting.
 */
#include "FakeChatEngine.h"
#include "SupportFixture.h"

#include "base/L.h"
#include "model/Appearance.h"
#include "support/LocalChatWindow.h"
#include "support/SupportChat.h"
#include "support/SupportFeature.h"
#include "support/TicketsPage.h"
#include "support/panel/ChatPanelView.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace support_test {
namespace {

// It already has a query, so the e-mail joins on with an ampersand.
const char* const kVendor = "https://go.crisp.chat/chat/embed/?website_id=abc";

// --- Rules ------------------------------------------------------------------------------

TEST(ChatRules, OnlyHttpAndHttpsAreWebAddresses) {
  const struct {
    const char* url;
    bool web;
  } cases[] = {{"https://a.example/x", true},
               {"http://a.example", true},
               {"mailto:a@b.c", false},
               {"file:///etc/passwd", false},
               {"yarvo://open", false},
               {"about:blank", false},
               {"", false}};
  // Only the scheme decides. about:blank is not a web address here, though the panel lets a page
  // navigate to it.
  for (const auto& c : cases) EXPECT_EQ(SupportChat::isWeb(QUrl(u(c.url))), c.web) << c.url;
}

TEST(ChatRules, OnlyTheVendorsOwnHttpsPagesGetTheAddressAndTheScript) {
  const struct {
    const char* address;
    bool vendor;
  } cases[] = {
      {"https://crisp.chat/x?y=1", true},                   // the exact host
      {kVendor, true},                                      // a subdomain
      {"https://GO.Crisp.Chat/chat/?w=1", true},            // hosts ignore case
      {"http://go.crisp.chat/chat/embed/?w=1", false},      // not https
      {"https://crisp.chat.evil.example/?w=1", false},      // a lookalike host
      {"https://evilcrisp.chat/?w=1", false},               // no dot before the vendor
      {"https://evil.example/crisp.chat?w=1", false},       // the vendor only in the path
      {"https://evil.example/?next=go.crisp.chat", false},  // or in the query
  };
  const QString email = u("a@b.c");
  for (const auto& c : cases) {
    const QString address = u(c.address);
    EXPECT_EQ(SupportChat::isVendorPage(QUrl(address)), c.vendor) << c.address;
    const QString loaded = SupportChat::withEmail(address, email);
    // Adding the e-mail follows the same rule as isVendorPage: the address changes exactly when
    // the page is the vendor's, so no other host is sent the e-mail.
    EXPECT_EQ(loaded != address, c.vendor) << c.address << " → " << loaded.toStdString();
  }
}

TEST(ChatRules, TheEMailIsAppendedEncodedOnlyOnce) {
  const QString vendor = u(kVendor);
  // Blanks around the e-mail go first. The encoding is stricter than the usual percent-encoding,
  // which leaves a dot alone: here "." becomes %2E, "+" %2B and "@" %40.
  EXPECT_EQ(SupportChat::withEmail(vendor, u(" a.b+c@mail.example\t")),
            vendor + u("&user_email=a%2Eb%2Bc%40mail%2Eexample"));
  // Letters of any script stay; the separator is "&" also without a query.
  EXPECT_EQ(SupportChat::withEmail(u("https://crisp.chat/chat"), u("张伟@例子.中国")),
            u("https://crisp.chat/chat&user_email=张伟%40例子%2E中国"));
  // No e-mail, an empty one and one of blanks all leave the address as it was.
  const struct {
    std::optional<QString> email;
  } unchanged[] = {{std::nullopt}, {u("")}, {u(" \t ")}};
  for (const auto& c : unchanged) EXPECT_EQ(SupportChat::withEmail(vendor, c.email), vendor);
  // An address that carries the parameter keeps it, even when the account's e-mail is another one.
  const QString already = vendor + u("&user_email=x%40y");
  EXPECT_EQ(SupportChat::withEmail(already, u("a@b.c")), already);
  // A broken text is not sent at all.
  EXPECT_EQ(SupportChat::withEmail(vendor, QString(QChar(0xD800)) + u("@x")), vendor);
}

TEST(ChatRules, ProfileIsANameBasedUuidOfTheTrimmedLowerCaseAddress) {
  // Blanks and letter case must not matter, or one person would get two ids.
  const QUuid id = SupportChat::profileID(u("  Alice@Example.COM\t"));
  EXPECT_EQ(id, SupportChat::profileID(u("alice@example.com")));
  EXPECT_NE(id, SupportChat::profileID(u("bob@example.com")));
  EXPECT_EQ(id.version(), QUuid::Sha1);  // version 5, the name-based form
  EXPECT_EQ(id.variant(), QUuid::DCE);
  // No address and a blank one share a single guest id, apart from that of any account tested
  // here.
  const QUuid guest = SupportChat::profileID(std::nullopt);
  EXPECT_EQ(guest, SupportChat::profileID(u(" ")));
  EXPECT_NE(guest, id);
  // The first bytes are those of the SHA-256 of "u-" and the address.
  const QByteArray digest =
      QCryptographicHash::hash("u-alice@example.com", QCryptographicHash::Sha256);
  // Byte 6 carries the UUID's version, so only the six bytes before it are compared. The id also
  // names the account's web storage, so another prefix or digest would part accounts from the data
  // they have.
  EXPECT_EQ(id.toRfc4122().left(6), digest.left(6));
}

TEST(ChatRules, JavaScriptLiteralsEscapeWhatCouldEndOrBreakTheScript) {
  const struct {
    QString text;
    const char* literal;
  } cases[] = {
      {u("plain 中文 😀"), "\"plain 中文 😀\""},
      {u("say \"hi\" \\ bye"), R"("say \"hi\" \\ bye")"},
      {u("</script><b>"), R"("\u003c/script\u003e\u003cb\u003e")"},
      {u("a\nb\tc") + QChar(0x1F), R"("a\u000ab\u0009c\u001f")"},
      {QString(QChar(0x2028)) + QChar(0x2029), R"("\u2028\u2029")"},
      {u("x") + QChar(0xDC00), R"("x\udc00")"},
  };
  for (const auto& c : cases) EXPECT_EQ(SupportChat::js(c.text), u(c.literal)) << c.literal;
}

TEST(ChatRules, ScriptForAnAccountHandsOverItsSummary) {
  Account account;
  // The script gets the address trimmed but with its capitals, unlike the profile id. The nickname
  // is the part before the @.
  account.email = u(" Alice.B+1@Example.com ");
  // Hundredths: 1250 is shown as 12.5.
  account.balance = 1250;
  account.has_plan = true;
  account.plan_name = u("Pro 月付");
  account.expired_at = 1893499200;  // 2030-01-01 at noon UTC: the same day everywhere near
  // Bytes, shown in units of 1024 cubed: 1610612736 / 1073741824 is 1.50, and the total below
  // comes to 100.00.
  account.used = 1610612736;
  account.total = 107374182400;
  // The script looks for the page's $crisp object every 250 ms and gives up at the 61st failed
  // look, after about 15 s. Once found, the timer stops before anything is pushed, so the commands
  // are sent once. The account's data goes in before the chat is shown and opened, and an
  // exception is swallowed.
  EXPECT_EQ(SupportChat::crispScript(account),
            u("(function(){var n=0;var t=setInterval(function(){var c=window.$crisp;if(c&&c.push){"
              "clearInterval(t);try{"
              "c.push([\"set\",\"user:email\",[\"Alice.B+1@Example.com\"]]);"
              "c.push([\"set\",\"user:nickname\",[\"Alice.B+1\"]]);"
              "c.push([\"set\",\"session:data\",[[[\"Balance\",\"12.5\"],[\"Plan\",\"Pro 月付\"],"
              "[\"ExpireTime\",\"2030-01-01\"],[\"UsedTraffic\",\"1.50 "
              "GB\"],[\"AllTraffic\",\"100.00 GB\"]]]]);"
              "c.push([\"do\",\"chat:show\"]);c.push([\"do\",\"chat:open\"]);"
              "}catch(e){}}else if(++n>60){clearInterval(t);}},250);})();"));
}

TEST(ChatRules, ScriptValuesFollowThePlanAndTheBalance) {
  const QString fixedOnly =
      u("c.push([\"do\",\"chat:show\"]);c.push([\"do\",\"chat:open\"]);}catch");
  // Finding the fixed commands right after "try{" proves that nothing about the user comes before
  // them.
  EXPECT_TRUE(SupportChat::crispScript(std::nullopt).contains(u("try{") + fixedOnly));
  Account noMail;
  noMail.balance = 100;
  // An account without an e-mail is treated like no account: its balance is not sent either.
  EXPECT_TRUE(SupportChat::crispScript(noMail).contains(u("try{") + fixedOnly));

  // Zeros at the end are dropped only after the point: 1200 gives 12, but 100000 gives 1000. An
  // unknown balance is shown as 0.
  const struct {
    std::optional<qint64> balance;
    const char* shown;
  } balances[] = {{1250, "12.5"}, {1200, "12"}, {std::nullopt, "0"},
                  {-310, "-3.1"}, {5, "0.05"},  {100000, "1000"}};
  for (const auto& c : balances) {
    Account a;
    // The part before the first @ is empty and is passed over, so the nickname is x.
    a.email = u("@x@");
    a.balance = c.balance;
    const QString script = SupportChat::crispScript(a);
    EXPECT_TRUE(script.contains(u("[\"Balance\",\"") + u(c.shown) + u("\"]"))) << c.shown;
    // Without a plan both the plan and its end are shown as a dash.
    EXPECT_TRUE(script.contains(u("[\"Plan\",\"-\"],[\"ExpireTime\",\"-\"]")));
    EXPECT_TRUE(script.contains(u("\"user:nickname\",[\"x\"]")));
    EXPECT_TRUE(script.contains(u("[\"UsedTraffic\",\"0.00 GB\"]")));
  }
  Account lifelong;
  lifelong.email = u("a@b");
  lifelong.has_plan = true;
  // With a plan, 0 means that it never ends, not a date in 1970. A plan without a name gives an
  // empty text, not the dash.
  lifelong.expired_at = 0;
  EXPECT_TRUE(SupportChat::crispScript(lifelong).contains(
      u("[\"Plan\",\"\"],[\"ExpireTime\",\"长期有效\"]")));
  Account onlyAt;
  onlyAt.email = u("@");
  // When nothing is left beside the @, the whole address serves as the nickname.
  EXPECT_TRUE(SupportChat::crispScript(onlyAt).contains(u("\"user:nickname\",[\"@\"]")));
}

TEST(ChatRules, SecureConnectionFailuresAreTold) {
  using D = ChatLoadFailure::Domain;
  // Domain and code count together: under connection the code decides, -107 but not -105, and -201
  // tells nothing under the domain other.
  const struct {
    D domain;
    int code;
    bool tls;
  } cases[] = {{D::certificate, -201, true}, {D::connection, -107, true},
               {D::connection, -113, true},  {D::connection, -105, false},
               {D::dns, -105, false},        {D::http, 500, false},
               {D::other, -201, false}};
  for (const auto& c : cases)
    EXPECT_EQ(SupportChat::isTLSError({c.domain, c.code, QString()}), c.tls) << c.code;
}

TEST(ChatRules, PanelSitsInTheMainWindowsBottomRightCorner) {
  // The panel is 380 wide and its right and bottom edges lie 20 inside the main window's. Its
  // height is the window's less 80, kept within 320 and 560. For the low window 300 - 80 = 220 is
  // raised to 320, so with its bottom at 380 the top comes to 60, above the window's own top at
  // 100.
  const struct {
    QRect main;
    QRect panel;
  } cases[] = {
      {QRect(100, 100, 900, 300), QRect(600, 60, 380, 320)},  // low window: 320 at least
      {QRect(0, 0, 1200, 1000), QRect(800, 420, 380, 560)},   // tall window: 560 at most
      {QRect(10, 20, 800, 600), QRect(410, 80, 380, 520)},    // 600 less 80
  };
  for (const auto& c : cases) EXPECT_EQ(SupportChat::frameBeside(c.main), c.panel);
}

// --- The panel -------------------------------------------------------------------------

const char* const kMissing = "无法打开在线客服：网页组件缺失或已损坏，请重新安装本软件";
const char* const kAsRoot = "在线客服不能以 root 身份运行，请以普通用户身份打开本软件";
const char* const kEnded = "在线客服意外中断，请关闭此窗口后重新打开";
const char* const kSlow = "在线客服打开时间过长，请关闭此窗口后重试";

// Runs chats on a fake engine held by the fixture. The chat under test is whatever
// SupportChat::current() gives, and the fixture removes it if a test leaves it open.
class ChatPanel : public SupportTest {
 protected:
  void SetUp() override {
    SupportTest::SetUp();
    // Records the address instead of starting a real browser, and reports success.
    model->openExternally = [this](const QUrl& url) {
      opened_.append(url);
      return true;
    };
  }
  void TearDown() override {
    // The chat works on the fixture's model, so it has to go before the base class cleans up. A
    // test that has closed it already leaves null here.
    if (SupportChat* chat = SupportChat::current()) delete chat;
    QApplication::processEvents();
    // The appearance is global and would carry over into the next test.
    Appearance::setMode(Appearance::Mode::light);
    SupportTest::TearDown();
  }

  // A null engine means the fake one here, so tests of a chat without any engine call
  // SupportChat::open themselves. Without a window the chat is told that there is no main window.
  SupportChat& open(const QString& url, ChatEngine* engine = nullptr, QWidget* window = nullptr) {
    return *SupportChat::open(*model, url, engine ? engine : &engine_, [window] { return window; });
  }
  FakeChatWindow& view() {
    // The engine's pointer dangles once the window is gone, so the flag is checked before it is
    // used.
    EXPECT_FALSE(engine_.windowGone);
    return *engine_.window;
  }
  // The program's own window of a chat without the engine.
  static ChatPanelView* localView(const SupportChat& chat) {
    // Null when the chat is on an engine's window, so callers check it before use.
    auto* local = dynamic_cast<LocalChatWindow*>(chat.window());
    return local ? local->view() : nullptr;
  }

  FakeChatEngine engine_;
  QList<QUrl> opened_;
};

// An engine that cannot start here.
class RefusingEngine : public ChatEngine {
 public:
  explicit RefusingEngine(ChatTrouble why = ChatTrouble::missing) : why(why) {}
  // Null is the refusal; the reason the chat then shows comes from trouble().
  std::unique_ptr<ChatWindow> open(const ChatProfile&, ChatWindowEvents&) override {
    ++asked;
    return nullptr;
  }
  ChatTrouble trouble() const override { return why; }
  ChatTrouble why;
  int asked = 0;
};

TEST_F(ChatPanel, EachAccountKeepsItsOwnWebDataAndAGuestNone) {
  open(u(kVendor));
  // The storage is named after the id of the signed-in e-mail, not after the e-mail itself.
  EXPECT_EQ(engine_.profile.storageName,
            SupportChat::profileID(u("u@example.com")).toString(QUuid::WithoutBraces));
  EXPECT_EQ(engine_.profile.userAgentSuffix, u("Version/18.0 Safari/605.1.15"));
  // The engine keeps its data under the program's own names.
  EXPECT_EQ(engine_.profile.applicationName, QCoreApplication::applicationName());
  delete SupportChat::current();

  model->showAuth();  // signed out: no account
  open(u(kVendor));
  // A guest gets no storage name at all, not the guest id that profileID would give.
  EXPECT_TRUE(engine_.profile.storageName.isEmpty());
}

TEST_F(ChatPanel, LoadsTheAddressWithTheEMailOnlyForTheVendor) {
  SupportChat& chat = open(u(kVendor));
  EXPECT_EQ(chat.statusText(), u("正在连接客服…"));
  EXPECT_EQ(view().status, u("正在连接客服…"));
  EXPECT_EQ(view().title, u("在线客服"));
  // The window is shown at once with its status line, while the page stays hidden until it has
  // loaded.
  EXPECT_EQ(view().shows, 1);
  EXPECT_FALSE(view().pageShown);
  ASSERT_EQ(view().loads.size(), 1);
  EXPECT_EQ(view().loads.first().toString(), u(kVendor) + u("&user_email=u%40example.com"));
  delete SupportChat::current();

  open(u("http://127.0.0.1:8080/support?lang=zh"));
  // Another host is loaded as it stands: plain http is fine, but no e-mail is added.
  EXPECT_EQ(view().loads.first(), QUrl(u("http://127.0.0.1:8080/support?lang=zh")));
}

TEST_F(ChatPanel, NavigationStaysOnWebPagesAndNewWindowsGoToTheBrowser) {
  open(u(kVendor));
  ChatWindowEvents& events = view().events;
  // about:blank is let through besides http and https. Other schemes are refused, and so is an
  // empty address.
  const struct {
    const char* url;
    bool allowed;
  } navigations[] = {{"https://go.crisp.chat/x", true},
                     {"http://other.example/", true},
                     {"about:blank", true},
                     {"mailto:help@example.com", false},
                     {"file:///etc/passwd", false},
                     {"tg://resolve", false},
                     {"", false}};
  for (const auto& c : navigations)
    EXPECT_EQ(events.allowsNavigation(QUrl(u(c.url))), c.allowed) << c.url;

  events.newWindowRequested(QUrl(u("https://docs.example/help")), true);
  // Only web addresses reach the browser. Mail links and empty addresses are dropped, even after a
  // click.
  events.newWindowRequested(QUrl(u("mailto:help@example.com")), true);
  events.newWindowRequested(QUrl(), true);
  EXPECT_EQ(opened_, QList<QUrl>{QUrl(u("https://docs.example/help"))});
  EXPECT_TRUE(SupportChat::current() != nullptr);  // the panel stays
}

// A page that opens windows from its scripts, on load or in a loop, starts
// no browser; the user's clicks start a few a minute.
TEST_F(ChatPanel, OnlyTheUsersClicksOpenTheBrowserAndOnlyAFewAMinute) {
  open(u(kVendor));
  ChatWindowEvents& events = view().events;
  const QUrl page(u("https://docs.example/help"));
  // These must not use up the allowance either: the clicks that follow still get all of it.
  for (int i = 0; i < 50; ++i) events.newWindowRequested(page, false);
  EXPECT_TRUE(opened_.isEmpty()) << "no window without the user";

  for (int i = 0; i < 300; ++i) events.newWindowRequested(page, true);
  // The clicks beyond the limit are dropped, not kept for later.
  EXPECT_EQ(opened_.size(), SupportChat::kOpensPerMinute);
  // All the counted opens fell on one moment, so at 59 s they still block a new one and at 60 s
  // they no longer do.
  advance(59'000);
  events.newWindowRequested(page, true);
  EXPECT_EQ(opened_.size(), SupportChat::kOpensPerMinute);
  advance(1'000);
  events.newWindowRequested(page, true);
  EXPECT_EQ(opened_.size(), SupportChat::kOpensPerMinute + 1) << "a minute later, one more";
  EXPECT_NE(SupportChat::current(), nullptr);
}

TEST_F(ChatPanel, TheScriptRunsAfterEveryFinishedLoadOfAVendorPageOnly) {
  SupportChat& chat = open(u(kVendor));
  // The test plays the engine: the load counts as finished only when this event is fired.
  view().events.navigationFinished(view().current);
  EXPECT_TRUE(chat.pageShown());
  EXPECT_TRUE(view().pageShown);
  ASSERT_EQ(view().scripts.size(), 1);
  EXPECT_EQ(view().scripts.first(), SupportChat::crispScript(model->account()));
  // A page loaded anew has lost what an earlier script set up, so the script must run again.
  view().events.navigationFinished(view().current);
  EXPECT_EQ(view().scripts.size(), 2);

  for (const char* elsewhere : {"https://crisp.chat.evil.example/", "http://go.crisp.chat/",
                                "https://x.example/crisp.chat"}) {
    // The window's own address and the one in the event are changed together, as after a real
    // navigation.
    view().current = QUrl(u(elsewhere));
    view().events.navigationFinished(view().current);
    EXPECT_EQ(view().scripts.size(), 2) << elsewhere;
  }
}

TEST_F(ChatPanel, AFailureBeforeThePageShowsSaysWhyTakingTheClockIntoAccount) {
  // The clock is blamed only for a certificate failure with a known skew of at least 120 s either
  // way. 119 s, an unknown skew or a DNS failure gives the network message, even with the clock
  // 600 s off.
  const QString network = u("客服页面加载失败，请检查网络后重新打开");
  const QString clock = L::translate(
      u("系统时间不对，客服页面打不开。请在桌面的日期与时间设置里打开自动同步时间，然后重新打开"));
  const struct {
    ChatLoadFailure::Domain domain;
    std::optional<qint64> skew;
    QString text;
  } cases[] = {
      {ChatLoadFailure::Domain::certificate, 119, network},
      {ChatLoadFailure::Domain::certificate, 120, clock},
      {ChatLoadFailure::Domain::certificate, -120, clock},
      {ChatLoadFailure::Domain::certificate, std::nullopt, network},
      {ChatLoadFailure::Domain::dns, 600, network},
  };
  for (const auto& c : cases) {
    CoreStatus status = model->status();
    status.clock_skew = c.skew;
    // The skew is read from the model's status, so it has to be there before the failure comes in.
    model->setStatus(status);
    // Opening again without deleting gives a new window, so each row starts from the connecting
    // message.
    SupportChat& chat = open(u(kVendor));
    view().events.navigationFailed({c.domain, -201, u("failed")});
    EXPECT_EQ(chat.statusText(), c.text) << c.skew.value_or(0);
    EXPECT_EQ(view().status, c.text);
    EXPECT_FALSE(view().pageShown);
    EXPECT_NE(SupportChat::current(), nullptr);
  }

  // The same failure after the page has shown changes nothing.
  SupportChat& shown = open(u(kVendor));
  view().events.navigationFinished(view().current);
  view().events.navigationFailed({ChatLoadFailure::Domain::certificate, -201, QString()});
  EXPECT_TRUE(view().pageShown);
  // The status text is not even updated behind the page.
  EXPECT_EQ(shown.statusText(), u("正在连接客服…"));
}

TEST_F(ChatPanel, ALoadWithoutAnswerFailsAfter60Seconds) {
  SupportChat& chat = open(u(kVendor));
  advance(59'000);
  EXPECT_EQ(chat.statusText(), u("正在连接客服…"));
  advance(1'000);
  EXPECT_EQ(chat.statusText(), u("客服页面加载失败，请检查网络后重新打开"));
  // Giving up also stops the load in the window.
  EXPECT_EQ(view().stops, 1);

  SupportChat& fine = open(u(kVendor));
  view().events.navigationFinished(view().current);
  // A finished load ends the countdown, so the full minute passes without a stop.
  advance(60'000);
  EXPECT_EQ(view().stops, 0);
  EXPECT_TRUE(fine.pageShown());
}

TEST_F(ChatPanel, AnAddressThatDoesNotParseSaysSoInsteadOfConnectingForEver) {
  // The bracket is never closed, so the address is invalid. Nothing is loaded and the failure
  // shows at once, without the 60 s wait.
  SupportChat& chat = open(u("http://[::1"));
  EXPECT_TRUE(view().loads.isEmpty());
  EXPECT_EQ(chat.statusText(), u("客服页面加载失败，请检查网络后重新打开"));
}

TEST_F(ChatPanel, WithoutTheWebEngineTheProgramsOwnPanelSaysWhyAndWhatToDo) {
  RefusingEngine refusing;
  RefusingEngine asRoot(ChatTrouble::asRoot);
  struct {
    const char* name;
    ChatEngine* engine;
    const char* text;
  } cases[] = {{"no engine", nullptr, kMissing},
               {"an engine that cannot start", &refusing, kMissing},
               {"an engine that refuses the administrator", &asRoot, kAsRoot}};
  for (const auto& c : cases) {
    // Calls SupportChat::open directly, because the fixture's open() would put the fake engine in
    // place of the null one.
    SupportChat* chat = SupportChat::open(*model, u(kVendor), c.engine, [] { return nullptr; });
    ASSERT_NE(chat, nullptr) << c.name;
    EXPECT_FALSE(chat->hasEngine()) << c.name;
    EXPECT_EQ(chat->statusText(), u(c.text)) << c.name;
    ChatPanelView* panel = localView(*chat);
    ASSERT_NE(panel, nullptr) << c.name;
    EXPECT_TRUE(panel->isVisible()) << c.name;
    EXPECT_EQ(panel->windowTitle(), u("在线客服"));
    // Nothing counts down to a network failure over the message.
    advance(60'000);
    EXPECT_EQ(chat->statusText(), u(c.text)) << c.name;
    delete chat;
  }
  // Each engine was asked once: a refusal is final for that chat, and the minute that passed
  // brought no new attempt.
  EXPECT_EQ(refusing.asked, 1);
  EXPECT_EQ(asRoot.asked, 1);
}

// An engine that ended says so; one that did not come up in time says it
// took too long. Either way, reinstalling would not help.
TEST_F(ChatPanel, AnEngineThatEndsByItselfLeavesTheMessageInItsPlace) {
  QWidget window;
  window.setGeometry(100, 100, 900, 700);
  window.show();
  QApplication::processEvents();
  const struct {
    ChatTrouble why;
    const char* text;
  } cases[] = {{ChatTrouble::ended, kEnded}, {ChatTrouble::slow, kSlow}};
  for (const auto& c : cases) {
    for (bool shownFirst : {false, true}) {
      SCOPED_TRACE(c.text);
      SupportChat& chat = open(u(kVendor), nullptr, &window);
      // Unlike a failed load, losing the window matters after the page has shown too: the message
      // then replaces the page.
      if (shownFirst) view().events.navigationFinished(view().current);
      view().events.windowLost(c.why);
      QApplication::processEvents();
      // The engine's window is destroyed, while the chat object stays the same and gets a panel of
      // the program's own.
      EXPECT_TRUE(engine_.windowGone);
      ASSERT_EQ(SupportChat::current(), &chat);
      EXPECT_FALSE(chat.hasEngine());
      EXPECT_EQ(chat.statusText(), u(c.text));
      ChatPanelView* panel = localView(chat);
      ASSERT_NE(panel, nullptr);
      EXPECT_TRUE(panel->isVisible());
      EXPECT_FALSE(panel->pageShown());
      // The new panel takes the place beside the main window, so it does not jump elsewhere.
      EXPECT_EQ(panel->pos(), SupportChat::frameBeside(window.frameGeometry()).topLeft());
      // The countdown of the load that was under way must not put the network message over this
      // one.
      advance(60'000);
      EXPECT_EQ(chat.statusText(), u(c.text));
      delete SupportChat::current();
    }
  }
}

TEST_F(ChatPanel, ClosingTheWindowEndsTheChat) {
  open(u(kVendor));
  view().events.windowClosed();
  // The chat stops being current at once, though its window may be destroyed only later, as the
  // event comes from that window.
  EXPECT_EQ(SupportChat::current(), nullptr);
  // Outside a running event loop, processEvents() leaves deferred deletions alone, so they are
  // delivered by name.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(engine_.windowGone);

  // The program's own panel, closed by its title bar.
  SupportChat* chat = SupportChat::open(*model, u(kVendor), nullptr, [] { return nullptr; });
  localView(*chat)->close();
  EXPECT_EQ(SupportChat::current(), nullptr);
  QApplication::processEvents();
}

TEST_F(ChatPanel, SignOutOrSignInClosesThePanel) {
  open(u(kVendor));
  // The chat belongs to the account that opened it, so signing out must not leave it on screen.
  model->showAuth();
  EXPECT_EQ(SupportChat::current(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(engine_.windowGone);

  // A guest's chat from the sign-in screen ends with the sign-in.
  open(u(kVendor));
  model->showAuth();  // the phase set again to auth closes too
  EXPECT_EQ(SupportChat::current(), nullptr);
  open(u(kVendor));
  // Opened while signed out, the chat has to end as soon as there is an account.
  run(model->showMain());
  EXPECT_EQ(SupportChat::current(), nullptr);
}

TEST_F(ChatPanel, TheEntryRaisesAnOpenPanelAndFallsBackToTheTicketList) {
  // Window and engine are passed as functions, so they can be looked up when a chat is opened.
  SupportFeature::install(
      *model, [] { return nullptr; }, [this] { return &engine_; });
  routes.json("GET /v1/info",
              R"({"support_url":"https://go.crisp.chat/chat/embed/?website_id=abc"})");
  // The support address comes from the info reply, so start() has to run before the entry is used.
  run(model->start());
  model->openSupport();
  SupportChat* chat = SupportChat::current();
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(engine_.made, 1);
  model->openSupport();  // brought to the front, nothing reloaded
  EXPECT_EQ(SupportChat::current(), chat);
  EXPECT_EQ(engine_.made, 1);
  EXPECT_EQ(view().loads.size(), 1);
  // The second call only showed the same window again.
  EXPECT_EQ(view().shows, 2);

  routes.json("GET /v1/info", R"({"support_url":""})");
  // The new reply takes effect only after another start.
  run(model->start());
  model->openSupport();  // no address: the ticket list, and the panel stays
  // The one page on the stack is the ticket list, opened in place of a chat.
  EXPECT_EQ(model->stack().size(), 1);
  EXPECT_EQ(SupportChat::current(), chat);

  chat->close();
  QApplication::processEvents();
  EXPECT_EQ(SupportChat::current(), nullptr);
}

TEST_F(ChatPanel, BesideAVisibleMainWindowThePanelFollowsIt) {
  QWidget window;
  window.setGeometry(100, 100, 900, 700);
  window.show();
  QApplication::processEvents();
  open(u(kVendor), nullptr, &window);
  ASSERT_EQ(view().placements.size(), 1);
  // The place is worked out from the outer frame, title bar included, not from the contents.
  EXPECT_EQ(view().placements.first().frame, SupportChat::frameBeside(window.frameGeometry()));
  EXPECT_EQ(view().placements.first().beside, &window);
  window.move(window.pos() + QPoint(30, 40));
  QApplication::processEvents();
  // A move of the main window is passed on as a distance rather than as a new place.
  EXPECT_EQ(view().moved, QPoint(30, 40));
  delete SupportChat::current();

  // A hidden main window counts as none: the panel is centred on the primary screen at its full
  // 380 by 560 and tied to no window.
  window.hide();
  open(u(kVendor), nullptr, &window);
  ASSERT_EQ(view().placements.size(), 1);
  EXPECT_EQ(view().placements.first().beside, nullptr);
  EXPECT_EQ(view().placements.first().frame,
            SupportChat::frameCentred(QGuiApplication::primaryScreen()->availableGeometry()));
  EXPECT_EQ(view().placements.first().frame.size(), QSize(380, 560));
}

TEST_F(ChatPanel, TheProgramsOwnPanelSitsAboveTheMainWindowAndGoesAlong) {
  QWidget window;
  window.setGeometry(100, 100, 900, 700);
  window.show();
  QApplication::processEvents();
  SupportChat* chat = SupportChat::open(*model, u(kVendor), nullptr, [&window] { return &window; });
  ChatPanelView* panel = localView(*chat);
  const QRect expected = SupportChat::frameBeside(window.frameGeometry());
  EXPECT_EQ(panel->pos(), expected.topLeft());
  EXPECT_EQ(panel->size(), expected.size());
  // Kept above the main window, yet a window of its own, with its own shortcuts.
  ASSERT_NE(panel->windowHandle(), nullptr);
  // The transient parent keeps the panel above the main window. A parent widget would make it part
  // of that window, so it must have none.
  EXPECT_EQ(panel->windowHandle()->transientParent(), window.windowHandle());
  EXPECT_EQ(panel->parentWidget(), nullptr);
  window.move(window.pos() + QPoint(30, 40));
  QApplication::processEvents();
  // Follows by the same distance, so its place relative to the main window is kept.
  EXPECT_EQ(panel->pos(), expected.topLeft() + QPoint(30, 40));
  delete chat;

  window.hide();
  chat = SupportChat::open(*model, u(kVendor), nullptr, [&window] { return &window; });
  EXPECT_EQ(localView(*chat)->size(), QSize(380, 560));
  // With the main window hidden there is nothing to stay above, so no transient parent is set.
  EXPECT_EQ(localView(*chat)->windowHandle()->transientParent(), nullptr);
  delete chat;
}

TEST_F(ChatPanel, EscapeAndCtrlWCloseTheProgramsOwnPanelAndNothingBehindIt) {
  for (const QKeyCombination key :
       {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
    // The main window has its own Escape and Ctrl+W, as the dialog host and
    // the program's menu do.
    QWidget window;
    // Escape comes first and Ctrl+W second; the two spies below rely on that order.
    QList<QAction*> windowKeys;
    for (const QKeySequence& sequence :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
      auto* action = new QAction(&window);
      action->setShortcut(sequence);
      window.addAction(action);
      windowKeys.append(action);
    }
    QSignalSpy windowEscape(windowKeys[0], &QAction::triggered);
    QSignalSpy windowClose(windowKeys[1], &QAction::triggered);
    window.setGeometry(100, 100, 900, 700);
    window.show();
    QApplication::processEvents();

    SupportChat* chat =
        SupportChat::open(*model, u(kVendor), nullptr, [&window] { return &window; });
    ChatPanelView* panel = localView(*chat);
    // Qt matches a window's shortcuts only while that window is active, so the key may be sent
    // only after the wait below.
    QApplication::setActiveWindow(panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    QTest::keyClick(panel, key.key(), key.keyboardModifiers());
    const std::string which = QKeySequence(key).toString().toStdString();
    EXPECT_EQ(SupportChat::current(), nullptr) << which;
    // Neither spy may have fired: a key that reached the main window as well would also close
    // something there.
    EXPECT_EQ(windowEscape.size(), 0) << which;
    EXPECT_EQ(windowClose.size(), 0) << which;
    // Lets the closed chat's deferred deletions run before the main window of this round is
    // destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ChatPanel, ThePanelFollowsTheAppearance) {
  open(u(kVendor));
  EXPECT_FALSE(view().dark);
  // No reopening is needed: an open chat is told as soon as the mode changes.
  Appearance::setMode(Appearance::Mode::dark);
  EXPECT_TRUE(view().dark);
  Appearance::setMode(Appearance::Mode::light);
  EXPECT_FALSE(view().dark);
  delete SupportChat::current();

  // The mode is set while no chat is open, so the new window must be given it when it opens, not
  // by a change.
  Appearance::setMode(Appearance::Mode::dark);
  open(u(kVendor));
  EXPECT_TRUE(view().dark);
}

}  // namespace
}  // namespace support_test
