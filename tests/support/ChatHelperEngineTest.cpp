#include "FakeChatEngine.h"
#include "SupportFixture.h"

#include "support/ChatHelperEngine.h"
#include "support/LocalChatWindow.h"
#include "support/RemoteChatWindow.h"
#include "support/SupportChat.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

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
  file.close();
  QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
  if (executable) permissions |= QFile::ExeOwner;
  file.setPermissions(permissions);
  return path;
}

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
  EXPECT_EQ(ChatHelperEngine::gather(none, false, {helper}, {engine.path()}).engineProcess, beside);
  const QString installed = writeFile(engine, u("QtWebEngineProcess"), "#!/bin/sh\n", true);
  EXPECT_EQ(ChatHelperEngine::gather(none, false, {helper}, {engine.path()}).engineProcess,
            installed);

  // A path named in the environment is the only place the engine looks.
  QProcessEnvironment named;
  named.insert(u("QTWEBENGINEPROCESS_PATH"), engine.filePath(u("elsewhere")));
  EXPECT_TRUE(
      ChatHelperEngine::gather(named, false, {helper}, {engine.path()}).engineProcess.isEmpty());
  named.insert(u("QTWEBENGINEPROCESS_PATH"), installed);
  EXPECT_EQ(ChatHelperEngine::gather(named, false, {helper}, {}).engineProcess, installed);
}

TEST(ChatEngineChecks, TheChatHelperIsLookedForBesideTheProgramFirst) {
  const QStringList places = ChatHelperEngine::helperPlaces();
  ASSERT_GE(places.size(), 2);
  const QDir folder(QCoreApplication::applicationDirPath());
  EXPECT_EQ(places.at(0), folder.filePath(u("yarvo-chat")));
  EXPECT_EQ(places.at(1), QDir::cleanPath(folder.filePath(u("../libexec/yarvo/yarvo-chat"))));
}

// --- Starting the helper ----------------------------------------------------------------

class ChatHelperStart : public SupportTest {
 protected:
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

TEST_F(ChatHelperStart, AFailedCheckShowsTheMessageAndStartsNothing) {
  const QString started = folder_.filePath(u("started"));
  const QString helper =
      writeFile(folder_, u("yarvo-chat"), "#!/bin/sh\ntouch '" + started.toUtf8() + "'\n", true);
  for (const auto& change : std::initializer_list<std::function<void(Facts&)>>{
           [](Facts& f) { f.root = true; }, [](Facts& f) { f.engineProcess.clear(); },
           [](Facts& f) { f.helper.clear(); }}) {
    ChatHelperEngine engine([&] {
      Facts facts = ready();
      facts.helper = helper;
      change(facts);
      return facts;
    });
    SupportChat& chat = open(engine);
    EXPECT_FALSE(chat.hasEngine());
    EXPECT_TRUE(local(chat));
    EXPECT_EQ(chat.statusText(), u("无法打开在线客服：网页组件缺失或已损坏，请重新安装本软件"));
    delete &chat;
  }
  QApplication::processEvents();
  EXPECT_FALSE(QFile::exists(started));
}

TEST_F(ChatHelperStart, AHelperThatEndsAtOnceLeavesTheMessage) {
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
    EXPECT_EQ(chat.statusText(), u("无法打开在线客服：网页组件缺失或已损坏，请重新安装本软件"));
    EXPECT_EQ(SupportChat::current(), &chat);
    delete &chat;
  }
}

// A helper that plays the engine's part from a script: it asks about two
// navigations, reports a finished load, and writes down every command it
// receives.
TEST_F(ChatHelperStart, TheHelperIsToldWhatThePanelDecides) {
  const QString received = folder_.filePath(u("received"));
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
  QPointer<QProcess> process = remote->process();
  chat.close();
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

}  // namespace
}  // namespace support_test
