// The core link's continuations start from the event loop, never inside the
// call that started the request, also when the answer is already there.
#include "core/CoreClient.h"
#include "core/LoopAwait.h"
#include "harness/StandInCore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

QCoro::Task<> takeValue(QFuture<int> future, std::optional<int>* taken) {
  *taken = co_await resumeFromLoop(std::move(future));
}

QCoro::Task<> takeNothing(QFuture<void> future, bool* resumed) {
  co_await resumeFromLoop(std::move(future));
  *resumed = true;
}

QCoro::Task<> askCore(const CoreClient* client, std::optional<Account>* answer) {
  *answer = co_await client->send<Account>(QStringLiteral("GET"), QStringLiteral("/v1/account"));
}

TEST(LoopAwait, AFinishedFutureResumesOnlyFromTheLoop) {
  std::optional<int> taken;
  (void)takeValue(QtFuture::makeReadyFuture(42), &taken);
  EXPECT_FALSE(taken) << "the rest of the task ran inside the call that started it";
  QCoreApplication::processEvents();
  EXPECT_EQ(taken, 42);

  bool resumed = false;
  (void)takeNothing(QtFuture::makeReadyFuture(), &resumed);
  EXPECT_FALSE(resumed);
  QCoreApplication::processEvents();
  EXPECT_TRUE(resumed);
}

TEST(LoopAwait, AnAnswerThatCameWhileTheLoopWasBusyWaitsForIt) {
  StandInCore core;
  core.script(ScriptedReply::json(R"({"email":"u@example.com"})"));
  const CoreClient client(QStringLiteral("demo"), core.clientPaths());
  std::optional<Account> answer;
  (void)askCore(&client, &answer);
  // The worker finishes while the main thread does not turn its loop.
  QDeadlineTimer deadline(5000);
  while (CoreClient::pool().activeThreadCount() > 0 && !deadline.hasExpired()) QThread::msleep(5);
  ASSERT_EQ(CoreClient::pool().activeThreadCount(), 0);
  EXPECT_FALSE(answer);
  deadline.setRemainingTime(5000);
  while (!answer && !deadline.hasExpired()) QCoreApplication::processEvents();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->email, QStringLiteral("u@example.com"));
}

}  // namespace
