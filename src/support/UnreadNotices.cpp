#include "support/UnreadNotices.h"

#include "core/ListRead.h"
#include "model/AppModel.h"
#include "support/NoticeReads.h"

#include <QPointer>

#include <exception>

namespace UnreadNotices {

void countUnread(AppModel& m, const QList<Notice>& notices) {
  setUnread(m, NoticeReads::unread(m.defaults, notices));
}

void setUnread(AppModel& m, int count) {
  m.setMemo(QStringLiteral("unreadNotices"), count);
  m.objectWillChange();
}

QCoro::Task<> refreshUnreadOnce(AppModel& m) {
  const QString checked = QStringLiteral("unreadChecked");
  if (m.memo<bool>(checked).value_or(false)) co_return;
  m.setMemo(checked, true);
  QPointer<AppModel> model(&m);
  const quint64 generation = m.signInGeneration();
  std::optional<QList<Notice>> answer;
  std::exception_ptr error;
  try {
    answer = co_await m.core.live(CoreClient::notices());
  } catch (...) {
    // The bell simply shows no dot; the mark stays, so this sign-in asks no more.
    error = std::current_exception();
  }
  if (!model || model->signInGeneration() != generation) co_return;
  if (error) {
    // The notices page then says so without asking for the list again.
    if (isListTooLarge(error) && !model->hasMemo(QStringLiteral("notices")))
      model->setMemoTooLarge(QStringLiteral("notices"));
    co_return;
  }
  const QList<Notice> notices = answer.value_or(QList<Notice>{});
  model->setMemo(QStringLiteral("notices"), notices);
  countUnread(*model, notices);
}

}  // namespace UnreadNotices
