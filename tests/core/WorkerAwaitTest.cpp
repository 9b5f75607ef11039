// The core link's continuations start from the event loop, never inside the
// call that started the request, also when the answer is already there.
#include "core/CoreClient.h"
#include "core/WorkerAwait.h"
#include "harness/StandInCore.h"
#include "harness/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

QCoro::Task<> askCore(const CoreClient* client, std::optional<Account>* answer) {
  *answer = co_await client->send<Account>(QStringLiteral("GET"), QStringLiteral("/v1/account"));
}

struct WhereItRan {
  QThread* work = nullptr;
  QThread* continuation = nullptr;
};

QCoro::Task<> runOnWorker(std::optional<WhereItRan>* where) {
  WhereItRan found;
  found.work = co_await onWorker(CoreClient::pool(), [] { return QThread::currentThread(); });
  found.continuation = QThread::currentThread();
  *where = found;
}

QCoro::Task<> failOnWorker(std::optional<QString>* caught) {
  try {
    co_await onWorker(CoreClient::pool(), []() -> int {
      throw CoreError(QString(), QStringLiteral("worker failed"));
    });
  } catch (const CoreError& error) {
    *caught = error.message;
  }
}

void waitForIdleWorkers() {
  QDeadlineTimer deadline(5000);
  while (CoreClient::pool().activeThreadCount() > 0 && !deadline.hasExpired()) QThread::msleep(5);
  ASSERT_EQ(CoreClient::pool().activeThreadCount(), 0);
}

// Counts every event the main thread takes in while it is installed.
class MainThreadEvents : public QObject {
 public:
  MainThreadEvents() { QCoreApplication::instance()->installEventFilter(this); }
  ~MainThreadEvents() override { QCoreApplication::instance()->removeEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    ++count_;
    return QObject::eventFilter(watched, event);
  }

 private:
  int count_ = 0;
};

TEST(WorkerHandBack, WorkDoneOnAWorkerResumesOnlyFromTheWaitingThreadsLoop) {
  std::optional<WhereItRan> where;
  (void)runOnWorker(&where);
  waitForIdleWorkers();
  EXPECT_FALSE(where) << "the rest of the task ran before the loop turned";
  QCoreApplication::processEvents();
  ASSERT_TRUE(where);
  EXPECT_NE(where->work, QThread::currentThread());
  EXPECT_EQ(where->continuation, QThread::currentThread());
}

TEST(WorkerHandBack, AnErrorOfWorkOnAWorkerReachesTheWaitingTask) {
  std::optional<QString> caught;
  (void)failOnWorker(&caught);
  waitForIdleWorkers();
  QCoreApplication::processEvents();
  EXPECT_EQ(caught, QStringLiteral("worker failed"));
}

// The link polls the core every second for as long as the program runs: an
// answer wakes the waiting thread once, with nothing else to take in.
TEST(WorkerHandBack, ACoreAnswerIsOneEventForTheWaitingThread) {
  StandInCore core;
  core.script(ScriptedReply::json(R"({"email":"u@example.com"})"));
  const CoreClient client(QStringLiteral("demo"), core.clientPaths());
  const MainThreadEvents events;
  std::optional<Account> answer;
  (void)askCore(&client, &answer);
  waitUntil([&answer] { return answer.has_value(); });
  ASSERT_TRUE(answer);
  waitForIdleWorkers();
  QCoreApplication::processEvents();
  EXPECT_EQ(events.count(), 1);
}

TEST(WorkerHandBack, AnAnswerThatCameWhileTheLoopWasBusyWaitsForIt) {
  StandInCore core;
  core.script(ScriptedReply::json(R"({"email":"u@example.com"})"));
  const CoreClient client(QStringLiteral("demo"), core.clientPaths());
  std::optional<Account> answer;
  (void)askCore(&client, &answer);
  // The worker finishes while the main thread does not turn its loop.
  waitForIdleWorkers();
  EXPECT_FALSE(answer);
  waitUntil([&answer] { return answer.has_value(); });
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->email, QStringLiteral("u@example.com"));
}

}  // namespace
