#include "LoopbackSite.h"

#include "base/L.h"
#include "base/Printers.h"
#include "model/ModelFixture.h"
#include "support/ChatHelperEngine.h"
#include "support/RemoteChatWindow.h"
#include "support/SupportChat.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QUrlQuery>

namespace {

QString u(const char* text) {
  return QString::fromUtf8(text);
}

bool webEngineMapped() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().toLower().contains("webengine");
}

// The processes under pid: the engine's own helpers under the chat helper.
QSet<qint64> descendants(qint64 pid) {
  QHash<qint64, qint64> parents;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 child = entry.toLongLong(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    // "pid (name) state ppid …": the name may hold blanks and parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1) parents.insert(child, fields.at(1).toLongLong());
  }
  QSet<qint64> out;
  bool grew = true;
  while (grew) {
    grew = false;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
      if ((it.value() == pid || out.contains(it.value())) && !out.contains(it.key())) {
        out.insert(it.key());
        grew = true;
      }
    }
  }
  return out;
}

bool running(qint64 pid) {
  // A child that ended and was not yet reaped counts as gone.
  QFile stat(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = stat.readAll();
  return !text.mid(text.lastIndexOf(')') + 2).startsWith('Z');
}

// Lets the web engine work until the condition holds or the time is up. A
// cold start of the engine on a loaded machine takes its time.
bool waitFor(const std::function<bool()>& condition, int ms = 60000) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

void idle(int ms) {
  waitFor([] { return false; }, ms);
}

class WebChat : public ModelTest {
 protected:
  void SetUp() override {
    QString problem;
    if (!site_.start(&problem)) GTEST_SKIP() << problem.toStdString();
    startSignedIn();  // the account's e-mail is u@example.com
  }
  void TearDown() override {
    delete SupportChat::current();
    QApplication::processEvents();
  }

  SupportChat& open(const QString& url) {
    SupportChat& chat = *SupportChat::open(*model, url, &engine_, [] { return nullptr; });
    EXPECT_TRUE(chat.hasEngine())
        << ChatHelperEngine::problem(ChatHelperEngine::ofThisProcess()).toStdString();
    return chat;
  }

  // The chat helper's process and the engine's processes under it.
  static QSet<qint64> processesOf(const SupportChat& chat) {
    auto* remote = dynamic_cast<RemoteChatWindow*>(chat.window());
    if (!remote || !remote->process()) return {};
    const qint64 helper = remote->process()->processId();
    QSet<qint64> all = descendants(helper);
    all.insert(helper);
    return all;
  }

  // The commands the page's widget stand-in received.
  QStringList pushed() const {
    QStringList commands;
    for (const QString& target : site_.targets()) {
      if (!target.startsWith(u("/pushed?"))) continue;
      commands.append(QUrlQuery(QUrl(target).query()).queryItemValue(u("c"), QUrl::FullyDecoded));
    }
    return commands;
  }

  QString pageTarget(const QString& path) const {
    for (const QString& target : site_.targets())
      if (target.startsWith(path)) return target;
    return QString();
  }

  ChatHelperEngine engine_;
  LoopbackSite site_;
};

TEST_F(WebChat, TheScriptRunsOnlyOnTheVendorsHttpsPageAndTheEngineStaysOutOfTheProgram) {
  SupportChat& plain =
      open(u("http://127.0.0.1:") + QString::number(site_.httpPort()) + u("/plain"));
  ASSERT_TRUE(waitFor([&] { return plain.pageShown(); })) << plain.statusText().toStdString();
  EXPECT_FALSE(webEngineMapped()) << "the engine runs in the chat helper";
  idle(1500);  // the script would have pushed within a few of its 250 ms looks
  EXPECT_TRUE(pushed().isEmpty());
  EXPECT_FALSE(pageTarget(u("/plain")).contains(u("user_email")));
  delete SupportChat::current();

  const QString lookalike =
      u("https://crisp.chat.evil.test:") + QString::number(site_.httpsPort()) + u("/lookalike?x=1");
  SupportChat& evil = open(lookalike);
  ASSERT_TRUE(waitFor([&] { return evil.pageShown(); })) << evil.statusText().toStdString();
  idle(1500);
  EXPECT_TRUE(pushed().isEmpty());
  EXPECT_FALSE(pageTarget(u("/lookalike")).contains(u("user_email")));
  delete SupportChat::current();

  const QString vendor =
      u("https://chat.crisp.chat:") + QString::number(site_.httpsPort()) + u("/chat?x=1");
  SupportChat& chat = open(vendor);
  ASSERT_TRUE(waitFor([&] { return chat.pageShown(); })) << chat.statusText().toStdString();
  EXPECT_EQ(pageTarget(u("/chat")), u("/chat?x=1&user_email=u%40example.com"));
  // The page reports each command on a request of its own: they may arrive
  // in any order.
  ASSERT_TRUE(waitFor([&] { return pushed().size() >= 5; }));
  const QStringList commands = pushed();
  EXPECT_EQ(commands.size(), 5);
  for (const char* expected :
       {R"(["set","user:email",["u@example.com"]])", R"(["set","user:nickname",["u"]])",
        R"(["do","chat:show"])", R"(["do","chat:open"])"}) {
    EXPECT_TRUE(commands.contains(u(expected))) << expected;
  }
}

TEST_F(WebChat, APageThatDoesNotAnswerShowsTheNetworkMessage) {
  SupportChat& chat = open(u("http://127.0.0.1:1/closed"));
  ASSERT_TRUE(waitFor([&] { return chat.statusText() != L::translate(u("正在连接客服…")); }));
  EXPECT_EQ(chat.statusText(), L::translate(u("客服页面加载失败，请检查网络后重新打开")));
  EXPECT_FALSE(chat.pageShown());
}

TEST_F(WebChat, NothingOfTheEngineOutlivesThePanel) {
  SupportChat& chat =
      open(u("http://127.0.0.1:") + QString::number(site_.httpPort()) + u("/plain"));
  ASSERT_TRUE(waitFor([&] { return chat.pageShown(); })) << chat.statusText().toStdString();
  auto* remote = dynamic_cast<RemoteChatWindow*>(chat.window());
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(remote->standIn(), nullptr) << "the helper's panel took the stand-in's place";
  const QSet<qint64> processes = processesOf(chat);
  // The chat helper, and the engine's own processes under it.
  EXPECT_GE(processes.size(), 2);
  chat.close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(waitFor(
      [&] {
        for (const qint64 pid : processes)
          if (running(pid)) return false;
        return true;
      },
      20000))
      << "an engine process remains";
  EXPECT_FALSE(webEngineMapped());
}

// A page that opens windows from its script, without the user, starts no
// browser: the engine refuses the windows and the panel opens nothing.
TEST_F(WebChat, APageOpeningWindowsOnLoadStartsNoBrowser) {
  QList<QUrl> opened;
  model->openExternally = [&opened](const QUrl& url) {
    opened.append(url);
    return true;
  };
  SupportChat& chat =
      open(u("http://127.0.0.1:") + QString::number(site_.httpPort()) + u("/popups"));
  ASSERT_TRUE(waitFor([&] { return chat.pageShown(); })) << chat.statusText().toStdString();
  idle(1500);
  EXPECT_TRUE(opened.isEmpty()) << opened.size() << " browser starts";
  EXPECT_NE(SupportChat::current(), nullptr);
}

}  // namespace
