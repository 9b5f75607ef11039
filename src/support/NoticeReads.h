#pragma once

#include "core/SupportModels.h"

#include <QList>
#include <QSet>
#include <QStringList>

class Defaults;

// The read marks of notices: the read keys in the user defaults under
// "noticeReads", oldest first, the newest 500 kept. They are read afresh each
// time, never held in memory, so every view sees the same marks.
namespace NoticeReads {

inline constexpr int kLimit = 500;

QStringList marks(const Defaults& defaults);
// The same marks for lookups over a long list.
QSet<QString> markSet(const Defaults& defaults);
bool isRead(const Defaults& defaults, const Notice& notice);

// Adds the notice's read key unless it is there; the oldest marks go beyond 500.
void markRead(Defaults& defaults, const Notice& notice);

// How many of the notices have no read mark.
int unread(const Defaults& defaults, const QList<Notice>& notices);

}  // namespace NoticeReads
