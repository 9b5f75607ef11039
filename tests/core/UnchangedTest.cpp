// A reload's answer keeps the storage of the records it repeats: equal
// records share their texts with those shown, an equal list is the list
// shown, and a record that changed keeps what it says now.
#include "core/Unchanged.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Qt::StringLiterals;

// Texts made at run time, as a decoder makes them: never shared by chance.
QList<TicketMessage> conversation(int n, int edited = -1) {
  QList<TicketMessage> messages;
  for (int i = 0; i < n; ++i) {
    const QString text = u"message "_s + QString::number(i) + (i == edited ? u" edited"_s : u""_s);
    messages.append({text, i % 2 == 0, 1000 + i});
  }
  return messages;
}

TEST(Unchanged, AnEqualListBecomesTheListShown) {
  const QList<TicketMessage> shown = conversation(50);
  QList<TicketMessage> answer = conversation(50);
  ASSERT_FALSE(answer.isSharedWith(shown));
  Unchanged::keep(shown, answer);
  EXPECT_TRUE(answer.isSharedWith(shown));
}

TEST(Unchanged, EqualRecordsShareTheirTextsAndAChangedOneSaysWhatItSaysNow) {
  struct Case {
    const char* name;
    int shown;
    int answered;
    int edited;
  };
  for (const Case& c : {Case{"one edited", 50, 50, 7}, Case{"one more", 50, 51, -1},
                        Case{"one fewer", 50, 49, 3}}) {
    const QList<TicketMessage> shown = conversation(c.shown);
    QList<TicketMessage> answer = conversation(c.answered, c.edited);
    const QList<TicketMessage> expected = answer;
    Unchanged::keep(shown, answer);
    EXPECT_EQ(answer, expected) << c.name;
    EXPECT_FALSE(answer.isSharedWith(shown)) << c.name;
    for (qsizetype i = 0; i < std::min(answer.size(), shown.size()); ++i) {
      EXPECT_EQ(answer[i].message->constData() == shown[i].message->constData(), i != c.edited)
          << c.name << " at " << i;
    }
  }
}

TEST(Unchanged, ATicketKeepsItsConversationAndTheInvitationItsLog) {
  Ticket shown{7, u"subject"_s};
  shown.messages = conversation(20);
  Ticket answer = shown;
  answer.messages = conversation(20, 19);
  Unchanged::keep(shown, answer);
  EXPECT_EQ(answer.messages->at(19).message, u"message 19 edited"_s);
  EXPECT_EQ(answer.messages->at(0).message->constData(),
            shown.messages->at(0).message->constData());

  InviteInfo before;
  before.logs = QList<CommissionLog>{{1, 2, 3}, {4, 5, 6}};
  InviteInfo after;
  after.logs = QList<CommissionLog>{{1, 2, 3}, {4, 5, 6}};
  Unchanged::keep(before, after);
  EXPECT_TRUE(after.logs->isSharedWith(*before.logs));
}

}  // namespace
