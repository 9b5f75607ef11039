/*
 * Checks the parts of the app that rest on local state: start at login, the autostart entry, the
 * LAN address, light and dark mode, stored defaults, and the clocks that sleeping tasks wait on.
 * Decisions are tested on values handed in, such as login records, interface entries or a system
 * probe; a few tests use the real machine and check what holds on any of them. The login flag,
 * appearance and standard defaults are process-wide, so tests that alter them put them back.
 * Sleeps are watched through the sleeper coroutine, which notes the time of each wake-up.
 */
#include "model/AppModel.h"
#include "model/Appearance.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "model/LanAddress.h"
#include "model/LoginItem.h"

#include "base/Theme.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

namespace {

// --- Launch at login -------------------------------------------------------------------

constexpr qint64 kNine = 1'800'000'000;  // a console login at "09:00:00"

// Builds Sources from fixed values, so that detection reads neither the real login records nor the
// real clock. The argument list holds just the program path; a test adds the autostart flag
// itself.
LoginItem::Sources loginSources(bool enabled, std::optional<qint64> login,
                                std::optional<double> start) {
  LoginItem::Sources sources;
  sources.arguments = QStringList{QStringLiteral("/opt/yarvo/yarvo")};
  sources.enabled = [enabled] { return enabled; };
  sources.consoleLoginTime = [login] { return login; };
  sources.processStartTime = [start] { return start; };
  // One hour after the login, far outside the window that counts as a start at login. A case
  // without a start time falls back to this value and must therefore come out false.
  sources.now = [] { return kNine + 3600.0; };
  return sources;
}

// One row of the detection table. An empty login means that no console login was found, an empty
// start that the process start time is unknown.
struct DetectCase {
  const char* name;
  bool autostartArgument;
  bool enabled;
  std::optional<qint64> login;
  std::optional<double> start;
  bool launchedAtLogin;
  friend void PrintTo(const DetectCase& c, std::ostream* out) { *out << c.name; }
};

class LoginDetectTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(LoginDetectTest, DecidesFromArgumentAndLoginTime) {
  const DetectCase c = GetParam();
  LoginItem::Sources sources = loginSources(c.enabled, c.login, c.start);
  if (c.autostartArgument) sources.arguments << QStringLiteral("--autostart");
  EXPECT_EQ(LoginItem::detectFrom(sources), c.launchedAtLogin);
}

// The argument decides alone, even with the setting off. Without it, the setting must be on and
// the start must lie from 0 up to, but not including, 120 seconds after the login: 119.5 passes,
// 120.0 and -1.0 do not.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginDetectTest,
    ::testing::Values(DetectCase{"argument with launch at login off", true, false, std::nullopt,
                                 std::nullopt, true},
                      DetectCase{"start at 09:01:59.5", false, true, kNine, kNine + 119.5, true},
                      DetectCase{"start at 09:02:00", false, true, kNine, kNine + 120.0, false},
                      DetectCase{"start at 08:59:59", false, true, kNine, kNine - 1.0, false},
                      DetectCase{"start exactly at login", false, true, kNine, double(kNine), true},
                      DetectCase{"no console login", false, true, std::nullopt, kNine + 5.0, false},
                      DetectCase{"launch at login off", false, false, kNine, kNine + 5.0, false},
                      DetectCase{"unknown start counts as now", false, true, kNine, std::nullopt,
                                 false}));

TEST(LoginItemTest, DetectStoresTheFlag) {
  LoginItem::Sources sources;
  sources.arguments = QStringList{QStringLiteral("x"), QStringLiteral("--autostart")};
  LoginItem::detect(sources);
  EXPECT_TRUE(LoginItem::launchedAtLogin());
  // Empty sources overwrite the flag instead of leaving the earlier true in place, which also
  // hands the tests that follow a cleared flag.
  LoginItem::detect(LoginItem::Sources{});
  EXPECT_FALSE(LoginItem::launchedAtLogin());
}

TEST(LoginItemTest, ConsoleRecordsOfTheUserCountLatestWins) {
  using Record = LoginItem::LoginRecord;
  // The times 900, 800 and 700 are later than the expected one, but each fails another condition:
  // line, user or record type. Among the rest, 300 stands between 100 and 200, so neither taking
  // the first nor the last match would pass.
  const QList<Record> records{
      Record{7, "me", "tty2", 100},  Record{7, "me", "pts/0", 900},  // a terminal window
      Record{7, "other", ":0", 800}, Record{8, "me", ":0", 700},     // another user; dead process
      Record{7, "me", ":0", 300},    Record{7, "me", "console", 200},
  };
  EXPECT_EQ(LoginItem::latestConsoleLogin(records, QStringLiteral("me")), 300);
  EXPECT_FALSE(LoginItem::latestConsoleLogin(records, QStringLiteral("nobody")).has_value());
  EXPECT_FALSE(LoginItem::isConsoleLine("pts/3"));
  // Starting with "tty" is not enough to make a line a console.
  EXPECT_FALSE(LoginItem::isConsoleLine("ttyS"));
  EXPECT_TRUE(LoginItem::isConsoleLine("seat0"));
}

TEST(LoginItemTest, ProcessStartFromProcFiles) {
  // The command name holds a blank and a parenthesis, as names may.
  QByteArray stat = "4242 (my (prog) x) S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 ";
  // This first number is the start time in clock ticks after boot. At 100 ticks a second, 12345
  // ticks are 123.45 seconds, which are added to the btime of the other file. A parser that split
  // at the first closing parenthesis or at blanks inside the name would read the wrong field.
  stat += "12345 1000 100";
  const QByteArray procStat = "cpu  1 2 3\nbtime 1700000000\nprocesses 9\n";
  EXPECT_EQ(LoginItem::processStartFromProc(stat, procStat, 100), 1700000000 + 123.45);
  // Each of the three calls spoils one input: a stat line without fields, a text without btime,
  // and a tick rate of zero, by which nothing can be divided. All give no value instead of a wrong
  // time.
  EXPECT_FALSE(LoginItem::processStartFromProc("garbage", procStat, 100).has_value());
  EXPECT_FALSE(LoginItem::processStartFromProc(stat, "cpu 1\n", 100).has_value());
  EXPECT_FALSE(LoginItem::processStartFromProc(stat, procStat, 0).has_value());
}

TEST(LoginItemTest, RealSourcesDoNotFail) {
  const std::optional<double> start = LoginItem::processStartTime();
  ASSERT_TRUE(start.has_value());
  // A process cannot have started after now; the extra second leaves room for rounding in the
  // computed start time.
  EXPECT_LE(*start, QDateTime::currentMSecsSinceEpoch() / 1000.0 + 1);
  (void)LoginItem::consoleLoginTime();
}

TEST(LoginItemTest, ExecQuotesSpacesPercentAndSpecialCharacters) {
  // A path without special characters stays unquoted.
  EXPECT_EQ(LoginItem::quoteExecArgument(QStringLiteral("/usr/bin/yarvo")),
            QStringLiteral("/usr/bin/yarvo"));
  // The blank makes the quotes necessary. The percent sign is doubled because a single one starts
  // a field code in an Exec line.
  EXPECT_EQ(LoginItem::quoteExecArgument(QStringLiteral("/opt/My Apps/100%/yarvo")),
            QStringLiteral("\"/opt/My Apps/100%%/yarvo\""));
  // Inside quotes " ` $ \ take a backslash; the string escape then doubles every backslash.
  EXPECT_EQ(LoginItem::quoteExecArgument(QStringLiteral("/a\"b/$c")),
            QStringLiteral("\"/a\\\\\"b/\\\\$c\""));
  // Both steps act on the one backslash: quoting makes it two, the string escape makes those four.
  // The C++ literal shows eight because it escapes each of them again.
  EXPECT_EQ(LoginItem::quoteExecArgument(QStringLiteral("/a\\b")),
            QStringLiteral("\"/a\\\\\\\\b\""));
}

TEST(LoginItemTest, AutostartEntryIsWrittenReplacedAndRemoved) {
  QTemporaryDir home;
  // Neither folder of this path exists yet in the fresh temporary directory, so writing the entry
  // has to create both.
  const QString path = home.path() + QStringLiteral("/config/autostart/yarvo.desktop");
  const QString executable = QStringLiteral("/home/me/My Apps/50% off/yarvo");
  LoginItem::writeAgent(path, executable);
  LoginItem::writeAgent(path, executable);  // twice: the same file
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
  // The newlines on both sides make the search match the whole line, not a part of a longer one.
  EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
  EXPECT_TRUE(
      text.contains(QStringLiteral("\nExec=\"/home/me/My Apps/50%% off/yarvo\" --autostart\n")));
  file.close();
  LoginItem::removeAgent(path);
  EXPECT_FALSE(QFile::exists(path));
  LoginItem::removeAgent(path);            // missing: no error
  LoginItem::writeAgent(path, QString());  // no executable: nothing written
  EXPECT_FALSE(QFile::exists(path));
}

TEST(LoginItemTest, SetFollowsTheUsersConfigFolder) {
  QTemporaryDir config;
  // A null result means the variable was not set at all, which differs from set but empty. The end
  // of the test needs that difference to restore the environment as it was.
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  // Redirects the autostart entry into the temporary folder; without this, set() would change the
  // real login settings of whoever runs the test.
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  EXPECT_TRUE(LoginItem::agentPath().startsWith(config.path() + QStringLiteral("/autostart/")));
  EXPECT_FALSE(LoginItem::enabled());
  LoginItem::set(true);
  EXPECT_TRUE(LoginItem::enabled());
  LoginItem::set(false);
  EXPECT_FALSE(LoginItem::enabled());
  // Switching off what is already off must not throw.
  LoginItem::set(false);
  if (saved.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", saved);
  }
}

TEST(LoginItemTest, UnwritableFolderThrows) {
  QTemporaryDir dir;
  // A plain file stands where a folder is needed. Creating a folder below it fails for any user,
  // root included, which removing write permission would not ensure.
  QFile blocker(dir.path() + QStringLiteral("/file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString folder = dir.path() + QStringLiteral("/file/autostart");
  try {
    LoginItem::writeAgent(folder + QStringLiteral("/x.desktop"), QStringLiteral("/bin/yarvo"));
    ADD_FAILURE() << "no error";
  } catch (const LoginItem::Error& error) {
    // The toast shows the message as it stands: no colon without a detail.
    EXPECT_EQ(error.message(), QStringLiteral("cannot create folder ") + folder);
  }
}

// --- LAN address ----------------------------------------------------------------------------

LanAddress::Entry lan(const char* name, const char* address, bool up = true,
                      bool loopback = false) {
  // The constant true marks the entry as IPv4; the test for other entries clears that field
  // afterwards.
  return LanAddress::Entry{QString::fromLatin1(name), up, loopback, true,
                           QString::fromLatin1(address)};
}

// One row of the address table. The order of the entries matters, and an empty expectation means
// that no address may be offered.
struct LanCase {
  const char* name;
  QList<LanAddress::Entry> entries;
  std::optional<QString> expected;
  friend void PrintTo(const LanCase& c, std::ostream* out) { *out << c.name; }
};

class LanAddressTest : public ::testing::TestWithParam<LanCase> {};

TEST_P(LanAddressTest, ChoosesThePrivateAddressElseTheFirstUsable) {
  EXPECT_EQ(LanAddress::choose(GetParam().entries), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LanAddressTest,
    ::testing::Values(LanCase{"link-local then private",
                              {lan("en0", "169.254.3.4"), lan("en1", "192.168.0.7")},
                              QStringLiteral("192.168.0.7")},
                      LanCase{"private wins over earlier public",
                              {lan("en0", "203.0.113.9"), lan("en1", "10.0.0.2")},
                              QStringLiteral("10.0.0.2")},
                      LanCase{"first fallback wins",
                              {lan("en0", "203.0.113.9"), lan("en1", "198.51.100.4")},
                              QStringLiteral("203.0.113.9")},
                      LanCase{"172.32 is not private",
                              {lan("en0", "172.32.0.1"), lan("en1", "172.31.255.1")},
                              QStringLiteral("172.31.255.1")},
                      LanCase{"tunnel and benchmark range",
                              {lan("utun3", "10.8.0.2"), lan("en0", "198.18.0.1")},
                              std::nullopt},
                      LanCase{"down and loopback never",
                              {lan("en0", "10.0.0.1", false), lan("en1", "127.0.0.1", true, true),
                               lan("en2", "192.168.1.1", true, true)},
                              std::nullopt},
                      LanCase{"linux names",
                              {lan("eth0", "203.0.113.1"), lan("wlp2s0", "192.168.3.3")},
                              QStringLiteral("192.168.3.3")},
                      LanCase{"other names ignored",
                              {lan("docker0", "172.17.0.1"), lan("lo", "10.0.0.1")},
                              std::nullopt},
                      LanCase{"malformed text skipped",
                              {lan("en0", "10.0.0"), lan("en1", "192.168.1.2.3")},
                              std::nullopt},
                      LanCase{"nothing", {}, std::nullopt}));

TEST(LanAddressSystemTest, ReadsTheRealInterfacesWithoutFailing) {
  const QList<LanAddress::Entry> entries = LanAddress::systemEntries();
  // The addresses of the machine are unknown here, so the test just ties current() to the rule of
  // choose() applied to the system's entries.
  EXPECT_EQ(LanAddress::current(), LanAddress::choose(entries));
}

TEST(LanAddressSystemTest, NonIpv4EntriesAreSkipped) {
  // With the IPv4 mark left on, this same entry would be chosen, so the refusal can come from the
  // mark alone.
  LanAddress::Entry v6 = lan("en0", "10.0.0.1");
  v6.ipv4 = false;
  EXPECT_FALSE(LanAddress::choose({v6}).has_value());
}

// --- Appearance -------------------------------------------------------------------------------

class AppearanceTest : public ::testing::Test {
 protected:
  // Moves the standard defaults into the temporary folder, so that apply() does not overwrite the
  // theme stored for the real user.
  void SetUp() override {
    Defaults::setStandardPathForTesting(dir.path() + QStringLiteral("/defaults.ini"));
  }
  void TearDown() override {
    // The probe goes first: the ones set by tests hold references to locals that no longer exist
    // by now, and returning to system mode could otherwise call one of them.
    Appearance::setSystemProbe({});
    Appearance::setMode(Appearance::Mode::system);
    Defaults::setStandardPathForTesting(QString());
  }
  QTemporaryDir dir;
};

TEST_F(AppearanceTest, ForcedModesDriveTheThemeAndAreStored) {
  bool systemDark = true;
  Appearance::setSystemProbe([&] { return systemDark; });
  QList<bool> announced;
  // Ties the connection to this test. The notifier outlives it, and a later change would otherwise
  // append to a list that is gone; declared after the list, the context is destroyed before it.
  QObject context;
  QObject::connect(Appearance::notifier(), &Appearance::Signals::changed, &context,
                   [&](bool dark) { announced.append(dark); });

  Appearance::apply(QStringLiteral("dark"));
  EXPECT_TRUE(Theme::isDark());
  EXPECT_EQ(Defaults::standard().string(QString::fromLatin1(Defaults::kTheme)),
            QStringLiteral("dark"));
  Appearance::apply(QStringLiteral("light"));  // light even though the system is dark
  EXPECT_FALSE(Theme::isDark());
  // The unknown name is stored as given, although it behaves like the system mode.
  Appearance::apply(QStringLiteral("sepia"));  // anything else follows the system
  EXPECT_TRUE(Theme::isDark());
  EXPECT_EQ(Defaults::standard().string(QString::fromLatin1(Defaults::kTheme)),
            QStringLiteral("sepia"));
  systemDark = false;
  // The probe is not watched, so the new system value takes effect when refresh() asks for it.
  Appearance::refresh();
  EXPECT_FALSE(Theme::isDark());
  // One announcement for each switch: dark, light, back to the dark system, then the system
  // turning light.
  EXPECT_EQ(announced, (QList<bool>{true, false, true, false}));
}

TEST_F(AppearanceTest, ForcedModeIgnoresSystemChanges) {
  bool systemDark = false;
  Appearance::setSystemProbe([&] { return systemDark; });
  Appearance::setMode(Appearance::Mode::light);
  systemDark = true;
  // Even an explicit refresh must not let the dark system override the forced light mode.
  Appearance::refresh();
  EXPECT_FALSE(Appearance::isDark());
  EXPECT_FALSE(Theme::isDark());
}

TEST_F(AppearanceTest, SystemFollowsThePaletteLightness) {
  Appearance::setMode(Appearance::Mode::system);
  // No probe is set in this test, so the window colour of the palette decides: a lightness below
  // 0.5 counts as dark.
  const bool paletteDark = QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
  EXPECT_EQ(Appearance::isDark(), paletteDark);
}

// --- Defaults ------------------------------------------------------------------------------------

TEST(DefaultsTest, ValuesSurviveAReopenUnderTheirKeys) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/d.ini");
  {
    // Lives in its own scope, so that it is synced and destroyed before the second object opens
    // the file and the values must come from disk.
    Defaults defaults(path);
    EXPECT_FALSE(defaults.boolValue(QString::fromLatin1(Defaults::kAutoConnect)));
    EXPECT_FALSE(defaults.string(QString::fromLatin1(Defaults::kRememberEmail)).has_value());
    defaults.set(QString::fromLatin1(Defaults::kAutoConnect), true);
    // The comma checks that one string does not come back as a list.
    defaults.set(QString::fromLatin1(Defaults::kRememberEmail), QStringLiteral("a,b@example.com"));
    defaults.set(QString::fromLatin1(Defaults::kNoticeReads), QStringList{"1:0", "2:5"});
    defaults.set(QString::fromLatin1(Defaults::kLanguage), QStringLiteral("zh-Hant"));
    defaults.sync();
  }
  Defaults reopened(path);
  // Literal key names instead of the constants: changing the text of a constant would orphan
  // values that users have stored, and this makes such a change fail.
  EXPECT_TRUE(reopened.boolValue(QStringLiteral("autoConnect")));
  EXPECT_EQ(reopened.string(QStringLiteral("rememberEmail")), QStringLiteral("a,b@example.com"));
  EXPECT_EQ(reopened.stringList(QStringLiteral("noticeReads")), (QStringList{"1:0", "2:5"}));
  EXPECT_EQ(reopened.string(QStringLiteral("language")), QStringLiteral("zh-Hant"));
  reopened.remove(QStringLiteral("rememberEmail"));
  EXPECT_FALSE(reopened.string(QStringLiteral("rememberEmail")).has_value());
  // Setting an invalid variant removes the key rather than storing an empty value.
  reopened.set(QStringLiteral("language"), QVariant());
  EXPECT_FALSE(reopened.contains(QStringLiteral("language")));
}

// --- Clock
// -------------------------------------------------------------------------------------------

QCoro::Task<> sleeper(Clock& clock, qint64 ms, QList<qint64>& woke,
                      const QObject* owner = nullptr) {
  // Returns when the time is up, when the owner is destroyed or when a virtual clock ends. The
  // body goes on in each case, so the length of the list counts the wake-ups.
  co_await clock.sleep(ms, owner);
  woke.append(clock.nowMs());
}

TEST(VirtualClockTest, RunsTimersAndSleepersInTimeOrder) {
  VirtualClock clock(0);
  QList<qint64> fired;
  QList<qint64> woke;
  auto repeater = clock.repeat(400, [&] { fired.append(clock.nowMs()); });
  Tasks::spawn(sleeper(clock, 1000, woke));
  Tasks::spawn(sleeper(clock, 100, woke));
  // A spawned task runs at once up to its first suspension, so both sleeps are registered before
  // the clock moves.
  EXPECT_EQ(clock.sleepers(), 2);
  // The end of the span is included, hence a third firing at exactly 1200. The sleepers wake by
  // due time, 100 before 1000, though they were started the other way round.
  clock.advance(1200);
  EXPECT_EQ(fired, (QList<qint64>{400, 800, 1200}));
  EXPECT_EQ(woke, (QList<qint64>{100, 1000}));
  EXPECT_EQ(clock.nowMs(), 1200);
  // Destroying the handle stops the repeater; the next second would otherwise bring firings at
  // 1600 and 2000.
  repeater.reset();
  clock.advance(1000);
  EXPECT_EQ(fired.size(), 3);
}

// A task of an object that goes while it sleeps ends then, on either clock:
// on the wall clock a wake-up that never comes would keep its frames to the
// end of the process. A sleep that ended on time is not woken again.
TEST(ClockTest, ASleepWithAnOwnerEndsWhenTheOwnerGoesAndOnlyOnce) {
  VirtualClock virtualClock(0);
  struct Case {
    const char* name;
    Clock* clock;
  };
  for (const Case& c : {Case{"virtual", &virtualClock}, Case{"system", &Clock::system()}}) {
    SCOPED_TRACE(c.name);
    auto owner = std::make_unique<QObject>();
    QList<qint64> woke;
    // Ten minutes are far longer than the test runs, so nothing but the owner's end can wake this
    // sleep.
    Tasks::spawn(sleeper(*c.clock, 600'000, woke, owner.get()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(woke.isEmpty());
    owner.reset();
    // Checked with no event processing in between: the wake-up has to happen inside the
    // destructor, not in a later turn of the event loop.
    EXPECT_EQ(woke.size(), 1) << "during the owner's destruction";

    owner = std::make_unique<QObject>();
    woke.clear();
    Tasks::spawn(sleeper(*c.clock, 10, woke, owner.get()));
    // Ends the sleep on the virtual clock. On the system clock the ten milliseconds pass in the
    // wait below, so both cases can share the code.
    virtualClock.advance(10);
    EXPECT_TRUE(QTest::qWaitFor([&woke] { return !woke.isEmpty(); }));
    // The sleep is over, so the owner's end must find nothing left to resume. Resuming a finished
    // coroutine is undefined behaviour.
    owner.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(woke.size(), 1);
  }
  EXPECT_EQ(virtualClock.sleepers(), 0);
}

TEST(VirtualClockTest, ASleeperWokenByTheClocksEndIsNotWokenAgainByItsOwner) {
  auto owner = std::make_unique<QObject>();
  QList<qint64> woke;
  {
    VirtualClock clock(0);
    Tasks::spawn(sleeper(clock, 1000, woke, owner.get()));
  }
  EXPECT_EQ(woke.size(), 1);
  // The clock went first and already woke the sleeper, so the owner must no longer hold a link to
  // it.
  owner.reset();
  EXPECT_EQ(woke.size(), 1);
}

TEST(VirtualClockTest, RepeaterMayStopItselfWhileFiring) {
  VirtualClock clock(0);
  int fires = 0;
  std::unique_ptr<Clock::Repeater> repeater;
  repeater = clock.repeat(100, [&] {
    // Destroys the repeater from within its own callback, so the clock must not touch it after the
    // call returns. Ten firings would fit into the 1000 ms, but two are expected.
    if (++fires == 2) repeater.reset();
  });
  clock.advance(1000);
  EXPECT_EQ(fires, 2);
  EXPECT_EQ(clock.repeaters(), 0);
}

TEST(VirtualClockTest, AfterASleepEachRepeaterFiresOnceAndDueSleepersWake) {
  VirtualClock clock(0);
  QList<qint64> fired;
  QList<qint64> woke;
  auto repeater = clock.repeat(400, [&] { fired.append(clock.nowMs()); });
  Tasks::spawn(sleeper(clock, 5000, woke));
  Tasks::spawn(sleeper(clock, 20000, woke));
  // Jumps to 10000 in one step, like a computer waking up. The repeater missed 25 turns of 400 ms
  // but fires once, and the sleeper due at 5000 wakes at 10000. The one due at 20000 sleeps on.
  clock.sleepThrough(10000);
  EXPECT_EQ(fired, QList<qint64>{10000});
  EXPECT_EQ(woke, QList<qint64>{10000});
  EXPECT_EQ(clock.nowMs(), 10000);
  // The repeater keeps its interval from the wake-up on.
  clock.advance(400);
  EXPECT_EQ(fired, (QList<qint64>{10000, 10400}));
  clock.advance(10000);
  EXPECT_EQ(woke, (QList<qint64>{10000, 20000}));
}

TEST(VirtualClockTest, DestructionWakesPendingSleepers) {
  QList<qint64> woke;
  {
    // Declared after the list, in an inner scope, because the sleeper still writes to the list
    // while the clock is being destroyed.
    VirtualClock clock(0);
    Tasks::spawn(sleeper(clock, 5000, woke));
  }
  EXPECT_EQ(woke.size(), 1);
}

TEST(SystemClockTest, SleepsAndRepeatsOnQtTimers) {
  Clock& clock = Clock::system();
  QList<qint64> woke;
  int fires = 0;
  auto repeater = clock.repeat(5, [&] { ++fires; });
  Tasks::spawn(sleeper(clock, 1, woke));
  QElapsedTimer waited;
  waited.start();
  // Waits for real time to pass. The limit of five seconds turns a timer that never fires into
  // failed checks below.
  while ((woke.isEmpty() || fires < 2) && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_EQ(woke.size(), 1);
  EXPECT_GE(fires, 2);
}

}  // namespace
