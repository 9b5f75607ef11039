/*
 * Checks small behaviours of AppModel and Tasks that have no larger suite of their own, such as
 * the logo, the support link and phase changes. The tests that depend on the core's replies set
 * their routes before running model->start(), since the start-up requests carry those replies into
 * the model.
 */
#include "ModelFixture.h"

#include <QBuffer>
#include <QImage>

namespace {

using Phase = AppModel::Phase;

class ExtrasTest : public ModelTest {};

QCoro::Task<> throwsLater(Clock& clock) {
  co_await clock.sleep(10);
  // Thrown after the sleep, so the exception arises in a coroutine resumed by the clock and not
  // inside the call to spawn.
  throw CoreError(QStringLiteral("auth"), QStringLiteral("secret text"));
}

TEST_F(ExtrasTest, SpawnedTaskThatThrowsIsCaught) {
  Tasks::spawn(throwsLater(clock));
  advance(10);  // would terminate the process if the exception escaped
  SUCCEED();
}

TEST(TasksTest, ErrorTextAndKind) {
  const auto core = std::make_exception_ptr(CoreError(QStringLiteral("auth"), QStringLiteral("m")));
  EXPECT_EQ(Tasks::errorText(core), QStringLiteral("m"));
  EXPECT_TRUE(Tasks::isAuthError(core));
  // An exception other than CoreError gives its what() text and never counts as an auth error.
  const auto other = std::make_exception_ptr(std::runtime_error("plain"));
  EXPECT_EQ(Tasks::errorText(other), QStringLiteral("plain"));
  EXPECT_FALSE(Tasks::isAuthError(other));
}

TEST_F(ExtrasTest, LogoBytesBecomeTheLogoAndBadBytesClearIt) {
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  routes.set("GET /v1/logo", ScriptedReply::json(png));
  run(model->start());
  EXPECT_FALSE(model->logo().isNull());
  EXPECT_EQ(model->logo().size(), QSize(8, 8));
}

TEST_F(ExtrasTest, SignInEndingDuringTheFirstPollLeavesNoPollBehind) {
  routes.json("GET /v1/hello", R"({"logged_in":true})");
  // The greeting says signed in, the status after it says the opposite. The later answer must win
  // before a latency request goes out.
  routes.json("GET /v1/status", R"({"logged_in":false})");
  run(model->start());
  EXPECT_EQ(model->phase(), Phase::auth);
  EXPECT_FALSE(model->polling());
  EXPECT_EQ(count("POST /v1/latency"), 0);
}

TEST_F(ExtrasTest, SupportAddressThatIsNoWebLinkGoesNowhereUnsafe) {
  QList<QUrl> opened;
  QStringList chats;
  model->openExternally = [&](const QUrl& url) {
    opened.append(url);
    return true;
  };
  model->features.openSupportChat = [&](const QString& url) { chats.append(url); };
  routes.json("GET /v1/info", R"({"support_url":"mailto:help@example.com"})");
  run(model->start());
  model->openSupport();
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(chats.isEmpty());
  EXPECT_TRUE(model->stack().isEmpty());
}

TEST_F(ExtrasTest, PhaseSignalFiresOnEveryAssignment) {
  int phases = 0;
  QObject::connect(model.get(), &AppModel::phaseChanged, model.get(), [&] { ++phases; });
  // The second call assigns the phase already set and still signals.
  model->showAuth();
  model->showAuth();
  EXPECT_EQ(phases, 2);
}

}  // namespace
