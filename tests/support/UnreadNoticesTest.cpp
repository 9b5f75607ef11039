/*
 * Tests that the unread notice count is fetched at most once per sign-in and kept in the model's
 * memos. Each test scripts an answer for the notices route, runs the refresh against the fixture's
 * model and then looks at the notices and unreadNotices memos, with the request count where
 * repeats matter. Signing out and in again allows one more fetch.
 */
#include "SupportFixture.h"

#include "support/NoticeReads.h"
#include "support/UnreadNotices.h"

#include <gtest/gtest.h>

namespace support_test {
namespace {

const QByteArray kThree = R"([{"id":1,"updated_at":10},{"id":2},{"id":3,"title":"<b>新</b>"}])";

class UnreadCheck : public SupportTest {};

TEST_F(UnreadCheck, CountsOncePerSignInAndLightsTheBell) {
  routes.json("GET /v1/notices", kThree);
  // One of the three notices is marked as read beforehand, so 3 - 1 = 2 are expected as unread.
  defaults().set(QString::fromLatin1(Defaults::kNoticeReads), QStringList{u("2:0")});
  int announced = 0;
  QObject::connect(model.get(), &AppModel::changed, model.get(), [&] { ++announced; });

  run(UnreadNotices::refreshUnreadOnce(*model));
  run(UnreadNotices::refreshUnreadOnce(*model));
  EXPECT_EQ(count(u("GET /v1/notices")), 1);
  EXPECT_EQ(model->memo<int>(u("unreadNotices")), 2);
  EXPECT_EQ(model->memo<QList<Notice>>(u("notices"))->size(), 3);
  EXPECT_LT(model->memoAge(u("notices")), 1);
  EXPECT_GE(announced, 1);

  // A new sign-in checks again.
  model->showAuth();
  startSignedIn();
  run(UnreadNotices::refreshUnreadOnce(*model));
  EXPECT_EQ(count(u("GET /v1/notices")), 2);
}

TEST_F(UnreadCheck, AFailedFetchStaysSilentAndIsNotRetried) {
  routes.error(u("GET /v1/notices"), u("服务商暂时不可用"), QString(), 500);
  run(UnreadNotices::refreshUnreadOnce(*model));
  run(UnreadNotices::refreshUnreadOnce(*model));
  EXPECT_EQ(count(u("GET /v1/notices")), 1);
  EXPECT_FALSE(model->hasMemo(u("unreadNotices")));
  EXPECT_FALSE(model->toast().has_value());
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
}

TEST_F(UnreadCheck, AnAnswerOfAnEndedSignInIsDropped) {
  routes.set(u("GET /v1/notices"), [] {
    ScriptedReply reply = ScriptedReply::json(kThree);
    reply.delay = std::chrono::milliseconds(200);
    return reply;
  }());
  // Spawned rather than run, so that the sign-in ends while the answer is still held back by its
  // 200 ms delay.
  Tasks::spawn(UnreadNotices::refreshUnreadOnce(*model));
  model->showAuth();
  settle();
  EXPECT_FALSE(model->hasMemo(u("notices")));
  EXPECT_FALSE(model->hasMemo(u("unreadNotices")));
}

TEST_F(UnreadCheck, NullAnswerCountsAsNoNotices) {
  // Unlike a failed fetch, a null answer does set both memos.
  routes.json("GET /v1/notices", "null");
  run(UnreadNotices::refreshUnreadOnce(*model));
  EXPECT_EQ(model->memo<int>(u("unreadNotices")), 0);
  EXPECT_TRUE(model->memo<QList<Notice>>(u("notices"))->isEmpty());
}

}  // namespace
}  // namespace support_test
