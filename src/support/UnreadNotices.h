#pragma once

#include "core/SupportModels.h"

#include <QCoroTask>
#include <QList>

class AppModel;

// The unread count behind the home screen's bell: the number of notices
// without a read mark, kept in the page cache under "unreadNotices".
namespace UnreadNotices {

// Counts the unread notices into "unreadNotices" and announces a change of the
// model, so the bell reads the count again.
void countUnread(AppModel& m, const QList<Notice>& notices);
// The same with a count made already.
void setUnread(AppModel& m, int count);

// Once per page cache (that is, per sign-in): fetches the notices, keeps them
// under "notices" and counts them. The mark "unreadChecked" is set before the
// request, so a failed fetch is not retried; failures stay silent.
QCoro::Task<> refreshUnreadOnce(AppModel& m);

}  // namespace UnreadNotices
