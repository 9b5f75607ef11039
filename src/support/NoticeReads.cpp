/*
 * Keeps the read marks as one ordered list in the defaults. Only markRead() writes it, adding at
 * the end, so the front holds the oldest marks.
 */
#include "support/NoticeReads.h"

#include "model/Defaults.h"

namespace NoticeReads {

namespace {
QString key() {
  return QString::fromLatin1(Defaults::kNoticeReads);
}
}  // namespace

QStringList marks(const Defaults& defaults) {
  return defaults.stringList(key());
}

QSet<QString> markSet(const Defaults& defaults) {
  const QStringList list = marks(defaults);
  return QSet<QString>(list.cbegin(), list.cend());
}

bool isRead(const Defaults& defaults, const Notice& notice) {
  return marks(defaults).contains(notice.readKey());
}

void markRead(Defaults& defaults, const Notice& notice) {
  QStringList list = marks(defaults);
  const QString mark = notice.readKey();
  // A mark already there keeps its place and is not renewed.
  if (list.contains(mark)) return;
  list.append(mark);
  // With 500 marks stored, one more makes 501 and the first is dropped.
  if (list.size() > kLimit) list.erase(list.begin(), list.end() - kLimit);
  defaults.set(key(), list);
}

int unread(const Defaults& defaults, const QList<Notice>& notices) {
  const QSet<QString> read = markSet(defaults);
  int count = 0;
  for (const Notice& notice : notices) {
    if (!read.contains(notice.readKey())) ++count;
  }
  return count;
}

}  // namespace NoticeReads
