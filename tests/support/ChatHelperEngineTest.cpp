/*
 * Tests the chat page that runs in a helper process of its own, from the checks before a start to
 * the end of a helper that breaks the rules. Facts about the machine are gathered first, and
 * problem() turns them into a reason not to start, or into none. With no reason the engine starts
 * the helper and a RemoteChatWindow exchanges JSON lines with it; otherwise, or once the helper
 * has been given up, the chat goes on in a LocalChatWindow with a message. Shell scripts play the
 * helper, and some leave files behind that show what ran or what was received.
 */
#include "FakeChatEngine.h"
#include "SupportFixture.h"

#include "support/ChatHelperEngine.h"
#include "support/LocalChatWindow.h"
#include "support/RemoteChatWindow.h"
#include "support/SupportChat.h"
#include "support/panel/ChatPanelView.h"
#include "ui/text/TextLabel.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace support_test {
namespace {

using Facts = ChatHelperEngine::Facts;

// Writes a file; executable when asked.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& content,
                  bool executable) {
  const QString path = folder.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
  // Closing flushes the content and lets a script be run: Linux refuses to execute a file that is
  // still open for writing.
  file.close();
  QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
  if (executable) permissions |= QFile::ExeOwner;
  file.setPermissions(permissions);
  return path;
}

// The tests compare these with the chat's status text as a whole, so a change of wording in the
// program has to be made here too.
const char* const kMissing = "无法打开在线客服：网页组件缺失或已损坏，请重新安装本软件";
const char* const kAsRoot = "在线客服不能以 root 身份运行，请以普通用户身份打开本软件";
const char* const kEnded = "在线客服意外中断，请关闭此窗口后重新打开";
const char* const kSlow = "在线客服打开时间过长，请关闭此窗口后重试";
const char* const kConnecting = "正在连接客服…";

// The starting point for tests that build their facts by hand: these values give no problem, and a
// test then changes just the facts it is about.
Facts ready() {
  Facts facts;
  facts.helper = u("/opt/yarvo/yarvo-chat");
  facts.engineProcess = u("/usr/lib/qt6/libexec/QtWebEngineProcess");
  return facts;
}

// --- The checks before a start ------------------------------------------------------

TEST(ChatEngineChecks, WhatWouldEndTheEngineAtOnceKeepsItFromStarting) {
  const auto with = [](const std::function<void(Facts&)>& change) {
    Facts facts = ready();
    change(facts);
    return facts;
  };
  const struct {
    const char* name;
    Facts facts;
    const char* problem;  // a word of the reason; empty: it starts
  } cases[] = {
      {"ready", ready(), ""},
      {"no chat helper", with([](Facts& f) { f.helper.clear(); }), "yarvo-chat"},
      {"no engine helper", with([](Facts& f) { f.engineProcess.clear(); }), "QtWebEngineProcess"},
      {"root with the sandbox", with([](Facts& f) { f.root = true; }), "root"},
      {"root, sandbox switched off by the user", with([](Facts& f) {
         f.root = true;
         f.sandboxOff = true;
       }),
       ""},
      {"a user without the sandbox", with([](Facts& f) { f.sandboxOff = true; }), ""},
  };
  for (const auto& c : cases) {
    const QString problem = ChatHelperEngine::problem(c.facts);
    // An empty word needs its own branch: contains() finds an empty string in any text, so the
    // other check would pass whatever problem() said.
    if (*c.problem == '\0') {
      EXPECT_TRUE(problem.isEmpty()) << c.name << ": " << problem.toStdString();
    } else {
      EXPECT_TRUE(problem.contains(u(c.problem))) << c.name << ": " << problem.toStdString();
    }
  }
}

TEST(ChatEngineChecks, TheSandboxIsOffOnlyWhenTheUserSaysSo) {
  const struct {
    const char* variable;
    const char* value;
    bool off;
  } cases[] = {
      {nullptr, nullptr, false},
      {"QTWEBENGINE_DISABLE_SANDBOX", "1", true},
      // The engine reads it as set whatever it holds.
      {"QTWEBENGINE_DISABLE_SANDBOX", "0", true},
      {"QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --enable-logging", true},
      {"QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandboxes", false},
      {"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", false},
  };
  for (const auto& c : cases) {
    QProcessEnvironment environment;
    if (c.variable) environment.insert(u(c.variable), u(c.value));
    // The environment is handed in, so the variables of the test run itself do not matter. Flags
    // are compared as whole words: --no-sandbox counts beside another flag, --no-sandboxes does
    // not.
    const Facts facts = ChatHelperEngine::gather(environment, true, {}, {});
    EXPECT_TRUE(facts.root);
    EXPECT_EQ(facts.sandboxOff, c.off) << (c.variable ? c.variable : "none") << "=" << c.value;
  }
}

TEST(ChatEngineChecks, HelpersAreFoundWhereTheyRun) {
  QTemporaryDir program;
  QTemporaryDir engine;
  const QString notAProgram = writeFile(program, u("plain"), "text", false);
  const QString helper = writeFile(program, u("yarvo-chat"), "#!/bin/sh\n", true);
  const QProcessEnvironment none;

  // The first program among the places; a file that is no program is passed over.
  Facts facts = ChatHelperEngine::gather(
      none, false, {program.filePath(u("gone")), notAProgram, helper}, {engine.path()});
  EXPECT_EQ(facts.helper, helper);
  EXPECT_TRUE(facts.engineProcess.isEmpty());

  // The engine's helper in its library folder, or beside the chat helper.
  const QString beside = writeFile(program, u("QtWebEngineProcess"), "#!/bin/sh\n", true);
  // The order in which the files are made matters: the engine folder is still empty here, so the
  // one beside the helper is taken. Once both exist, the library folder goes first.
  EXPECT_EQ(ChatHelperEngine::gather(none, false, {helper}, {engine.path()}).engineProcess, beside);
  const QString installed = writeFile(engine, u("QtWebEngineProcess"), "#!/bin/sh\n", true);
  EXPECT_EQ(ChatHelperEngine::gather(none, false, {helper}, {engine.path()}).engineProcess,
            installed);

  // A path named in the environment is the only place the engine looks.
  QProcessEnvironment named;
  // This path names no file while both places above hold one; an empty result shows that neither
  // is tried.
  named.insert(u("QTWEBENGINEPROCESS_PATH"), engine.filePath(u("elsewhere")));
  EXPECT_TRUE(
      ChatHelperEngine::gather(named, false, {helper}, {engine.path()}).engineProcess.isEmpty());
  named.insert(u("QTWEBENGINEPROCESS_PATH"), installed);
  EXPECT_EQ(ChatHelperEngine::gather(named, false, {helper}, {}).engineProcess, installed);
}

TEST(ChatEngineChecks, TheChatHelperIsLookedForBesideTheProgramThenAtItsInstalledPath) {
  const QStringList places = ChatHelperEngine::helperPlaces();
  ASSERT_GE(places.size(), 2);
  const QDir folder(QCoreApplication::applicationDirPath());
  EXPECT_EQ(places.at(0), folder.filePath(u("yarvo-chat")));
  EXPECT_TRUE(QDir::isAbsolutePath(places.at(1)));
  EXPECT_TRUE(places.at(1).endsWith(u("/libexec/yarvo/yarvo-chat"))) << places.at(1).toStdString();
  for (const QString& place : places) {
    EXPECT_FALSE(place.contains(u("/../"))) << "nothing relative to the program's folder";
  }
}

// A helper another account could have put there runs as the user who opens
// the chat: it is passed over, and the chat says to reinstall.
TEST(ChatEngineChecks, AHelperInAPlaceOthersCanWriteIsRefused) {
  const bool root = ::geteuid() == 0;
  const uid_t other = ::geteuid() + 4242;
  // Rows begin with the same layout, a folder lib with mode 0700 inside a temporary folder and the
  // program in it with mode 0755, which arrange then changes. The sticky rows differ by place: in
  // a sticky folder others cannot rename or remove what is not theirs, so lib cannot be swapped
  // under a sticky parent, while a sticky lib still lets others add files beside the program.
  const struct {
    const char* what;
    std::function<void(const QString& folder, const QString& helper)> arrange;
    bool safe;
  } cases[] = {
      {"a private folder", [](const QString&, const QString&) {}, true},
      {"a folder others can read",
       [](const QString& f, const QString&) { ::chmod(qPrintable(f), 0755); }, true},
      {"a folder others can write",
       [](const QString& f, const QString&) { ::chmod(qPrintable(f), 0777); }, false},
      {"a folder the group can write",
       [](const QString& f, const QString&) { ::chmod(qPrintable(f), 0770); }, false},
      {"a sticky folder others can write",
       [](const QString& f, const QString&) { ::chmod(qPrintable(f), 01777); }, false},
      {"a folder above others can write",
       [](const QString& f, const QString&) { ::chmod(qPrintable(QFileInfo(f).path()), 0777); },
       false},
      {"a sticky folder above others can write (as /tmp)",
       [](const QString& f, const QString&) { ::chmod(qPrintable(QFileInfo(f).path()), 01777); },
       true},
      {"a program others can write",
       [](const QString&, const QString& h) { ::chmod(qPrintable(h), 0777); }, false},
      {"a link to a program in a folder others can write",
       [](const QString& f, const QString& h) {
         // The link stays in the private folder and the program moves to a sibling folder with
         // mode 0777, so the row fails if nothing but the link's own place is looked at.
         const QString open = QFileInfo(f).path() + u("/open");
         QDir().mkdir(open);
         ::chmod(qPrintable(open), 0777);
         QFile::rename(h, open + u("/yarvo-chat"));
         QFile::link(open + u("/yarvo-chat"), h);
       },
       false},
      {"a program of another account",
       [other](const QString&, const QString& h) {
         EXPECT_EQ(::chown(qPrintable(h), other, gid_t(-1)), 0);
       },
       false},
      {"a folder of another account",
       [other](const QString& f, const QString&) {
         EXPECT_EQ(::chown(qPrintable(f), other, gid_t(-1)), 0);
       },
       false},
  };
  int checked = 0;
  for (const auto& c : cases) {
    // Only root can give a file away.
    if (std::strstr(c.what, "another account") && !root) continue;
    QTemporaryDir top;
    const QString folder = top.filePath(u("lib"));
    // Modes are set with chmod after creation, because those given by mkdir and open depend on the
    // umask.
    ASSERT_TRUE(QDir().mkdir(folder));
    ::chmod(qPrintable(folder), 0700);
    const QString helper = folder + u("/yarvo-chat");
    {
      QFile file(helper);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("#!/bin/sh\n");
    }
    ::chmod(qPrintable(helper), 0755);
    c.arrange(folder, helper);
    EXPECT_EQ(ChatHelperEngine::safePlace(helper), c.safe) << c.what;
    const Facts facts = ChatHelperEngine::gather({}, false, {helper}, {});
    // The same verdict has to come through gather(): a refused program leaves helper empty and is
    // listed in refused.
    EXPECT_EQ(facts.helper.isEmpty(), !c.safe) << c.what;
    EXPECT_EQ(facts.refused.size(), c.safe ? 0 : 1) << c.what;
    ++checked;
  }
  // Guards against rows skipped by mistake: of the 11 rows, root runs all and another user 9.
  EXPECT_EQ(checked, int(std::size(cases)) - (root ? 0 : 2));
}

// --- Starting the helper ----------------------------------------------------------------

class ChatHelperStart : public SupportTest {
 protected:
  // The chat goes before the base class clears up, because it was opened on the fixture's model. A
  // null current() is fine, as delete ignores it.
  void TearDown() override {
    delete SupportChat::current();
    QApplication::processEvents();
    SupportTest::TearDown();
  }

  SupportChat& open(ChatEngine& engine) {
    return *SupportChat::open(*model, u("https://go.crisp.chat/chat/embed/?website_id=abc"),
                              &engine, [] { return nullptr; });
  }

  static bool local(const SupportChat& chat) {
    return dynamic_cast<LocalChatWindow*>(chat.window()) != nullptr;
  }

  QTemporaryDir folder_;
};

TEST_F(ChatHelperStart, AFailedCheckShowsWhatToDoAndStartsNothing) {
  const QString started = folder_.filePath(u("started"));
  // The script would leave the file "started" behind; its absence at the end shows that no row ran
  // it.
  const QString helper =
      writeFile(folder_, u("yarvo-chat"), "#!/bin/sh\ntouch '" + started.toUtf8() + "'\n", true);
  const struct {
    std::function<void(Facts&)> change;
    const char* text;
  } cases[] = {
      {[](Facts& f) { f.root = true; }, kAsRoot},
      {[](Facts& f) { f.engineProcess.clear(); }, kMissing},
      {[](Facts& f) { f.helper.clear(); }, kMissing},
      // Reinstalling comes first: the helper is not there to run either way.
      {[](Facts& f) {
         f.root = true;
         f.helper.clear();
       },
       kMissing},
  };
  for (const auto& c : cases) {
    ChatHelperEngine engine([&] {
      Facts facts = ready();
      facts.helper = helper;
      c.change(facts);
      return facts;
    });
    SupportChat& chat = open(engine);
    EXPECT_FALSE(chat.hasEngine());
    EXPECT_TRUE(local(chat));
    EXPECT_EQ(chat.statusText(), u(c.text));
    delete &chat;
  }
  QApplication::processEvents();
  EXPECT_FALSE(QFile::exists(started));
}

// Planted where another account can write: the click on the support button
// runs nothing of theirs, and the panel says to reinstall.
TEST_F(ChatHelperStart, APlantedHelperNeverRuns) {
  const QString shared = folder_.filePath(u("shared"));
  ASSERT_TRUE(QDir().mkdir(shared));
  ASSERT_EQ(::chmod(qPrintable(shared), 0777), 0);
  const QString ran = folder_.filePath(u("ran"));
  // QTemporaryDir makes its folder private to the owner, so the mode is opened up by hand below.
  // Both this folder and the one above it can then be written by others.
  QTemporaryDir planted(shared + u("/libexec-XXXXXX"));
  const QString helper =
      writeFile(planted, u("yarvo-chat"), "#!/bin/sh\ntouch '" + ran.toUtf8() + "'\n", true);
  ASSERT_EQ(::chmod(qPrintable(planted.path()), 0777), 0);
  // A missing engine process gives the same message as a missing helper, so one is supplied here,
  // and kMissing can then come from the refused helper alone.
  const QString engineProcess =
      writeFile(folder_, u("QtWebEngineProcess"), "#!/bin/sh\n", true);
  ChatHelperEngine engine([&] {
    QProcessEnvironment environment;
    environment.insert(u("QTWEBENGINEPROCESS_PATH"), engineProcess);
    return ChatHelperEngine::gather(environment, false, {helper}, {});
  });
  SupportChat& chat = open(engine);
  EXPECT_FALSE(chat.hasEngine());
  EXPECT_TRUE(local(chat));
  EXPECT_EQ(chat.statusText(), u(kMissing));
  // The condition is never met, so this just lets 300 ms pass, time for a started script to leave
  // its file.
  waitUntil([] { return false; }, 300);
  EXPECT_FALSE(QFile::exists(ran));
}

TEST_F(ChatHelperStart, AHelperThatEndsAtOnceLeavesTheMessage) {
  // Three ways to end: by a signal ($$ is the shell's own process id), with an exit code, and a
  // path where there is nothing to start. All three pass the checks, which go by the facts given,
  // so hasEngine() is true at first and the end is noticed later.
  for (const QString& helper :
       {writeFile(folder_, u("crashes"), "#!/bin/sh\nkill -SEGV $$\n", true),
        writeFile(folder_, u("fails"), "#!/bin/sh\nexit 1\n", true),
        folder_.filePath(u("vanished"))}) {
    ChatHelperEngine engine([&] {
      Facts facts = ready();
      facts.helper = helper;
      return facts;
    });
    SupportChat& chat = open(engine);
    EXPECT_TRUE(chat.hasEngine()) << helper.toStdString();
    ASSERT_TRUE(waitUntil([&] { return local(chat); })) << helper.toStdString();
    EXPECT_EQ(chat.statusText(), u(kEnded));
    EXPECT_EQ(SupportChat::current(), &chat);
    delete &chat;
  }
}

// A helper that plays the engine's part from a script: it asks about two
// navigations, reports a finished load, and writes down every command it
// receives.
TEST_F(ChatHelperStart, TheHelperIsToldWhatThePanelDecides) {
  const QString received = folder_.filePath(u("received"));
  // Descriptor 3 holds the record, which keeps standard output free for messages to the chat. The
  // read loop ends when its input closes, and the script with it. Id 1 asks for a mail address and
  // is refused, id 2 for a page of the chat and is allowed.
  const QByteArray script =
      "#!/bin/sh\n"
      "exec 3>'" +
      received.toUtf8() +
      "'\n"
      "printf '%s\\n' "
      "'{\"m\":\"navigate\",\"id\":1,\"url\":\"mailto:a@b.c\"}' "
      "'{\"m\":\"navigate\",\"id\":2,\"url\":\"https://go.crisp.chat/x\"}' "
      "'{\"m\":\"finished\",\"url\":\"https://go.crisp.chat/x\"}'\n"
      "while IFS= read -r line; do printf '%s\\n' \"$line\" >&3; done\n";
  const QString helper = writeFile(folder_, u("yarvo-chat"), script, true);
  ChatHelperEngine engine([&] {
    Facts facts = ready();
    facts.helper = helper;
    return facts;
  });
  SupportChat& chat = open(engine);
  ASSERT_TRUE(waitUntil([&] { return chat.pageShown(); }));
  auto* remote = dynamic_cast<RemoteChatWindow*>(chat.window());
  ASSERT_NE(remote, nullptr);
  // QPointer turns null when the process object is destroyed, which is how the test sees the end.
  QPointer<QProcess> process = remote->process();
  chat.close();
  // Runs the pending deleteLater() calls now; processing events in the ordinary way may leave them
  // for an outer loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(waitUntil([&] { return !process; })) << "the helper ends with the chat";

  QFile file(received);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QList<QJsonObject> commands;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty()) commands.append(QJsonDocument::fromJson(line).object());
  }
  const auto find = [&](const char* kind) {
    QList<QJsonObject> out;
    for (const QJsonObject& c : commands)
      if (c.value(u("m")).toString() == u(kind)) out.append(c);
    return out;
  };
  ASSERT_FALSE(commands.isEmpty());
  EXPECT_EQ(commands.first().value(u("m")).toString(), u("profile"));
  EXPECT_EQ(commands.first().value(u("storage")).toString(),
            SupportChat::profileID(u("u@example.com")).toString(QUuid::WithoutBraces));
  const QList<QJsonObject> answers = find("answer");
  ASSERT_EQ(answers.size(), 2);
  EXPECT_EQ(answers.at(0).value(u("id")).toInteger(), 1);
  EXPECT_FALSE(answers.at(0).value(u("allow")).toBool());
  EXPECT_EQ(answers.at(1).value(u("id")).toInteger(), 2);
  EXPECT_TRUE(answers.at(1).value(u("allow")).toBool());
  ASSERT_EQ(find("load").size(), 1);
  // The chat adds the account's mail address to the link, with & because the link already has a
  // query, and with @ written as %40.
  EXPECT_EQ(find("load").first().value(u("url")).toString(),
            u("https://go.crisp.chat/chat/embed/?website_id=abc&user_email=u%40example.com"));
  EXPECT_EQ(find("showPage").size(), 1);
  // The script goes with the address it was decided for.
  ASSERT_EQ(find("script").size(), 1);
  EXPECT_EQ(find("script").first().value(u("script")).toString(),
            SupportChat::crispScript(model->account()));
  EXPECT_EQ(find("script").first().value(u("url")).toString(), u("https://go.crisp.chat/x"));
  EXPECT_EQ(commands.last().value(u("m")).toString(), u("close"));
}

// --- A helper that does not keep to the link ------------------------------------------

// The chat on a fake helper, a shell script, with limits small enough for a test.
class FakeHelper : public ChatHelperStart {
 protected:
  // The engine, window and process are kept as members so that the checks can follow the helper
  // after this returns. The process id is kept as well, because the QProcess object can go while
  // the system still has the process. EXPECT_NE does not stop the test, hence the null checks
  // after it.
  SupportChat& start(const QByteArray& script, RemoteChatWindow::Limits limits = quick()) {
    helper_ = writeFile(folder_, u("yarvo-chat"), "#!/bin/sh\n" + script, true);
    engine_ = std::make_unique<ChatHelperEngine>(
        [this] {
          Facts facts = ready();
          facts.helper = helper_;
          return facts;
        },
        limits);
    SupportChat& chat = open(*engine_);
    remote_ = dynamic_cast<RemoteChatWindow*>(chat.window());
    EXPECT_NE(remote_, nullptr);
    process_ = remote_ ? remote_->process() : nullptr;
    pid_ = process_ ? process_->processId() : 0;
    return chat;
  }

  static RemoteChatWindow::Limits quick() {
    RemoteChatWindow::Limits limits;
    limits.startMs = 3000;
    return limits;
  }

  // Waits for the chat to give the helper up with `message`, and for the
  // helper to be gone.
  ::testing::AssertionResult endsWithTheMessage(SupportChat& chat, const char* message = kEnded,
                                                int ms = 10000) {
    // Waits up to ms for the window to change and up to ms again for the process to go, as the
    // message may show before the helper has ended.
    if (!waitUntil([&] { return local(chat); }, ms)) {
      return ::testing::AssertionFailure() << "the helper was not given up";
    }
    if (chat.statusText() != u(message)) {
      return ::testing::AssertionFailure() << chat.statusText().toStdString();
    }
    if (!waitUntil([&] { return !helperRunning(); }, ms)) {
      return ::testing::AssertionFailure() << "the helper still runs";
    }
    return ::testing::AssertionSuccess();
  }

  bool helperRunning() const {
    if (pid_ <= 0) return false;
    QFile stat(u("/proc/") + QString::number(pid_) + u("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    // The state letter follows the name in brackets, which may hold a bracket itself, so the last
    // one counts: in "412 (sh) Z 1" it is at 7, and the text from 9 starts with Z. That marks a
    // process that has ended but has not been waited for, and it counts as gone.
    return !text.mid(text.lastIndexOf(')') + 2).startsWith('Z');
  }

  QString helper_;
  std::unique_ptr<ChatHelperEngine> engine_;
  RemoteChatWindow* remote_ = nullptr;
  QPointer<QProcess> process_;
  qint64 pid_ = 0;
};

TEST_F(FakeHelper, ThePanelShowsAtOnceAndGivesWayToTheHelpersOwn) {
  // Comes up a moment later, as the engine does.
  SupportChat& chat = start(
      "read -r line\n"
      "sleep 0.3\n"
      "printf '%s\\n' '{\"m\":\"shown\"}'\n"
      "exec cat >/dev/null\n");
  ASSERT_NE(remote_, nullptr);
  LocalChatWindow* standIn = remote_->standIn();
  ASSERT_NE(standIn, nullptr);
  EXPECT_TRUE(standIn->view()->isVisible()) << "shown with the click";
  EXPECT_EQ(standIn->view()->status()->text(), u(kConnecting));
  ASSERT_TRUE(waitUntil([&] { return remote_->standIn() == nullptr; }));
  EXPECT_TRUE(chat.hasEngine());
  // Past the start limit: a panel that came up is not timed out.
  waitUntil([] { return false; }, quick().startMs + 300);
  EXPECT_TRUE(chat.hasEngine());
}

TEST_F(FakeHelper, AHelperThatNeverShowsItsPanelIsEndedAfterTheStartLimit) {
  QElapsedTimer took;
  took.start();
  SupportChat& chat = start("exec sleep 60\n");
  ASSERT_NE(remote_, nullptr);
  ASSERT_NE(remote_->standIn(), nullptr);
  EXPECT_EQ(chat.statusText(), u(kConnecting));
  // It took too long: the panel says so, and to try again.
  EXPECT_TRUE(endsWithTheMessage(chat, kSlow));
  // Qt's coarse timers may fire up to 5 % early.
  EXPECT_GE(took.elapsed(), quick().startMs * 9 / 10);
}

TEST_F(FakeHelper, ALineOverTheLimitEndsTheHelper) {
  // 100 MB without a line end.
  SupportChat& chat = start("head -c 100000000 /dev/zero | tr '\\0' x\nexec sleep 60\n");
  // After its output the script would sleep for 60 s, so an end within 5 s is the chat's doing.
  QElapsedTimer took;
  took.start();
  EXPECT_TRUE(endsWithTheMessage(chat));
  EXPECT_LT(took.elapsed(), 5000) << "ended long before the line does";
}

// yes repeats its line without end. The lines are short and well formed, so it is their number in
// a second that trips the limit.
TEST_F(FakeHelper, AFloodOfEventsEndsTheHelper) {
  SupportChat& chat = start(
      "printf '%s\\n' '{\"m\":\"shown\"}'\n"
      "exec yes '{\"m\":\"finished\",\"url\":\"https://go.crisp.chat/x\"}'\n");
  EXPECT_TRUE(endsWithTheMessage(chat));
}

TEST_F(FakeHelper, AHelperThatLeavesItsAnswersUnreadIsEnded) {
  RemoteChatWindow::Limits limits = quick();
  limits.maxEventsPerSecond = 1'000'000'000;  // only the unread answers count here
  // yes does not read its input, so the answers to its navigate messages pile up on the chat's
  // side until they pass this limit.
  limits.maxUnwritten = 64 * 1024;
  SupportChat& chat = start(
      "printf '%s\\n' '{\"m\":\"shown\"}'\n"
      "exec yes '{\"m\":\"navigate\",\"id\":1,\"url\":\"https://go.crisp.chat/x\"}'\n",
      limits);
  EXPECT_TRUE(endsWithTheMessage(chat));
}

TEST_F(FakeHelper, NewWindowsWithoutTheUserOpenNothingAndClicksOnlyAFew) {
  QList<QUrl> opened;
  model->openExternally = [&opened](const QUrl& url) {
    opened.append(url);
    return true;
  };
  QByteArray lines = "printf '%s\\n' '{\"m\":\"shown\"}'\n";
  // The 50 openings without the user come first, so they would use up the allowance if they
  // counted. The finished message comes last and messages are handled in order, so pageShown()
  // means that all 70 have been dealt with.
  for (int i = 0; i < 50; ++i)
    lines +=
        "printf '%s\\n' '{\"m\":\"newWindow\",\"url\":\"https://a.example/\",\"user\":false}'\n";
  for (int i = 0; i < 20; ++i)
    lines +=
        "printf '%s\\n' '{\"m\":\"newWindow\",\"url\":\"https://b.example/\",\"user\":true}'\n";
  lines += "printf '%s\\n' '{\"m\":\"finished\",\"url\":\"https://go.crisp.chat/x\"}'\n";
  lines += "exec cat >/dev/null\n";
  SupportChat& chat = start(lines);
  ASSERT_TRUE(waitUntil([&] { return chat.pageShown(); }));
  EXPECT_EQ(opened.size(), SupportChat::kOpensPerMinute);
  for (const QUrl& url : opened) EXPECT_EQ(url, QUrl(u("https://b.example/")));
  EXPECT_TRUE(chat.hasEngine());
}

}  // namespace
}  // namespace support_test
