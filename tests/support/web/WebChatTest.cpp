#include "LoopbackSite.h"

#include "base/L.h"
#include "base/Printers.h"
#include "model/ModelFixture.h"
#include "support/ChatWebLoader.h"
#include "support/SupportChat.h"
#include "ui/TextLabel.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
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

// Lets the web engine work (it needs the event loop) until the condition
// holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int ms = 20000) {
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
    const ChatWebLoader::Result& engine = ChatWebLoader::shared();
    EXPECT_NE(engine.factory, nullptr) << engine.problem.toStdString();
    return *SupportChat::open(*model, url, engine.factory, [] { return nullptr; });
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

  LoopbackSite site_;
};

TEST_F(WebChat, TheEngineArrivesWithTheFirstChatAndTheScriptRunsOnlyOnTheVendorsHttpsPage) {
  EXPECT_FALSE(webEngineMapped()) << "nothing of the web engine before the first chat";

  SupportChat& plain =
      open(u("http://127.0.0.1:") + QString::number(site_.httpPort()) + u("/plain"));
  EXPECT_TRUE(webEngineMapped());
  ASSERT_TRUE(waitFor([&] { return plain.pageShown(); })) << plain.status()->text().toStdString();
  idle(1500);  // the script would have pushed within a few of its 250 ms looks
  EXPECT_TRUE(pushed().isEmpty());
  EXPECT_FALSE(pageTarget(u("/plain")).contains(u("user_email")));
  delete SupportChat::current();

  const QString lookalike =
      u("https://crisp.chat.evil.test:") + QString::number(site_.httpsPort()) + u("/lookalike?x=1");
  SupportChat& evil = open(lookalike);
  ASSERT_TRUE(waitFor([&] { return evil.pageShown(); })) << evil.status()->text().toStdString();
  idle(1500);
  EXPECT_TRUE(pushed().isEmpty());
  EXPECT_FALSE(pageTarget(u("/lookalike")).contains(u("user_email")));
  delete SupportChat::current();

  const QString vendor =
      u("https://chat.crisp.chat:") + QString::number(site_.httpsPort()) + u("/chat?x=1");
  SupportChat& chat = open(vendor);
  ASSERT_TRUE(waitFor([&] { return chat.pageShown(); })) << chat.status()->text().toStdString();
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
  ASSERT_TRUE(waitFor([&] { return chat.status()->text() != L::translate(u("正在连接客服…")); }));
  EXPECT_EQ(chat.status()->text(), L::translate(u("客服页面加载失败，请检查网络后重新打开")));
  EXPECT_FALSE(chat.pageShown());
}

}  // namespace
