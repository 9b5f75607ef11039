/*
 * Pins down the plain text and bookkeeping rules behind tickets and notices: how subjects, labels,
 * previews, scroll keys, dates and notice bodies are derived, and how read marks are stored. The
 * text tests pass hand-built values straight to static functions, so they need neither a signed-in
 * model nor a window. The read mark tests work through a settings object on a temporary file,
 * where each mark written changes what the next count of unread notices returns.
 */
#include "SupportFixture.h"

#include "base/Format.h"
#include "base/L.h"
#include "support/NoticeCard.h"
#include "support/NoticeDialog.h"
#include "support/NoticeReads.h"
#include "support/TicketChat.h"
#include "support/TicketText.h"

#include <gtest/gtest.h>

namespace support_test {
namespace {

// Tags go before entities are decoded, and decoding happens once: "&lt;tag&gt;" survives as the
// visible text "<tag>", and "&amp;lt;" ends as "&lt;", not "<".
TEST(TicketText, SubjectLosesItsMarkupButKeepsItsLineBreaksAndEntities) {
  const struct {
    const char* subject;
    const char* shown;
  } cases[] = {
      {"<b>Login</b> fails<BR/>on Wi-Fi &amp; 4G", "Login fails\non Wi-Fi & 4G"},
      {"  a<br>b<Br  />c<br / >d  ", "a\nb\ncd"},  // the last is no line break, but a tag
      {"x&nbsp;y &lt;tag&gt; &quot;q&quot; &#39;s", "x y <tag> \"q\" 's"},
      {"<p>\n  padded  \n</p>", "padded"},
      {"&amp;lt;", "&lt;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TicketText::subject(u(c.subject)), u(c.shown)) << c.subject;
  }
  EXPECT_EQ(TicketText::subject(std::nullopt), QString());
}

// Levels outside 0 to 2 fall to the nearest label, so -1 reads as low and 5 as high, and a missing
// level counts as low. For the status, closed wins over replied, and a missing flag counts as
// false.
TEST(TicketText, PriorityAndStatusFollowTheFlags) {
  const struct {
    std::optional<qint64> level;
    const char* label;
  } levels[] = {{std::nullopt, "低优先级"},
                {-1, "低优先级"},
                {0, "低优先级"},
                {1, "中优先级"},
                {2, "高优先级"},
                {5, "高优先级"}};
  for (const auto& c : levels)
    EXPECT_EQ(TicketText::priority(c.level), u(c.label)) << c.level.value_or(-99);

  const struct {
    std::optional<bool> closed;
    std::optional<bool> replied;
    const char* status;
  } flags[] = {{true, true, "已关闭"},
               {std::nullopt, true, "已回复"},
               {false, std::nullopt, "待回复"},
               {std::nullopt, false, "待回复"}};
  for (const auto& c : flags) {
    Ticket ticket;
    ticket.closed = c.closed;
    ticket.replied = c.replied;
    EXPECT_EQ(TicketText::status(ticket), u(c.status));
  }
}

TEST(TicketText, PreviewIsOneLineAndOnlyWhenItSaysSomething) {
  Ticket ticket;
  EXPECT_FALSE(TicketText::preview(ticket));
  ticket.preview = u(" \n\t\r\n ");
  EXPECT_FALSE(TicketText::preview(ticket));
  ticket.preview = u(" 网络\r\n断开 ");
  // The carriage return and the line feed each become a space, hence two in the middle, and the
  // outer spaces stay.
  EXPECT_EQ(TicketText::preview(ticket), u(" 网络  断开 "));
}

TEST(TicketText, ScrollKeyFollowsMessagesTheLastTimeAndTheClosedFlag) {
  EXPECT_EQ(TicketChat::key(std::nullopt), QString());
  Ticket ticket;
  EXPECT_EQ(TicketChat::key(ticket), u("0|0|false"));
  TicketMessage first;
  first.created_at = 100;
  TicketMessage last;  // without a time
  ticket.messages = QList<TicketMessage>{first, last};
  ticket.closed = true;
  // The time is the last message's alone: it has none, so the key holds 0 although the first
  // message has 100.
  EXPECT_EQ(TicketChat::key(ticket), u("2|0|true"));
  ticket.messages->last().created_at = 250;
  EXPECT_EQ(TicketChat::key(ticket), u("2|250|true"));
}

TEST(NoticeTexts, DateAndContentFallBackInOrder) {
  Notice notice;
  EXPECT_EQ(NoticeCard::date(notice), QString());
  notice.created_at = 0;
  notice.updated_at = 1700000000;
  // A creation time of 0 counts as absent, so the update time is used.
  EXPECT_EQ(NoticeCard::date(notice), Format::date(1700000000));
  notice.created_at = 1600000000;
  EXPECT_EQ(NoticeCard::date(notice), Format::date(1600000000));

  EXPECT_EQ(NoticeDialog::content(notice), QString());
  notice.lines = QList<QString>{u("第一行"), u("<b>第二行</b>")};
  // The excerpt joins the lines with spaces, while the dialog's content below joins them with line
  // feeds.
  EXPECT_EQ(NoticeCard::excerptText(notice), u("第一行 <b>第二行</b>"));
  notice.content = u(" \n\t ");
  EXPECT_EQ(NoticeDialog::content(notice), u("第一行\n<b>第二行</b>"));
  notice.content = u("\n<p>正文</p> ");
  EXPECT_EQ(NoticeDialog::content(notice), u("\n<p>正文</p> "));  // untrimmed
}

class ReadMarks : public ::testing::Test {
 protected:
  ReadMarks() : defaults_(folder_.path() + QStringLiteral("/defaults.ini")) {}

  static Notice notice(qint64 id, std::optional<qint64> updated) {
    Notice n;
    n.id = id;
    n.updated_at = updated;
    return n;
  }

  // Must stay declared before defaults_, whose initializer reads its path; it is also destroyed
  // after it, so the folder outlives the settings object.
  QTemporaryDir folder_;
  Defaults defaults_;
};

TEST_F(ReadMarks, MarkingAddsTheKeyOnceAndAnEditMakesTheNoticeUnreadAgain) {
  const QList<Notice> notices = {notice(1, 10), notice(2, std::nullopt), notice(3, 30)};
  EXPECT_EQ(NoticeReads::unread(defaults_, notices), 3);
  NoticeReads::markRead(defaults_, notices[1]);
  NoticeReads::markRead(defaults_, notices[1]);
  // A mark is the id and the update time, with 0 for a missing time.
  EXPECT_EQ(NoticeReads::marks(defaults_), QStringList{u("2:0")});
  NoticeReads::markRead(defaults_, notices[0]);
  EXPECT_EQ(NoticeReads::unread(defaults_, notices), 1);

  // The stored mark is "1:10", so the new update time makes the key "1:11", which matches nothing.
  const Notice edited = notice(1, 11);
  EXPECT_FALSE(NoticeReads::isRead(defaults_, edited));
  EXPECT_EQ(NoticeReads::unread(defaults_, {edited, notices[1]}), 1);
}

TEST_F(ReadMarks, OnlyTheNewest500MarksAreKept) {
  QStringList full;
  for (int i = 0; i < 500; ++i) full.append(QString::number(1000 + i) + QStringLiteral(":0"));
  defaults_.set(QString::fromLatin1(Defaults::kNoticeReads), full);
  NoticeReads::markRead(defaults_, notice(7, 70));
  const QStringList kept = NoticeReads::marks(defaults_);
  ASSERT_EQ(kept.size(), 500);
  // Marks are kept oldest first: the 501st is appended and "1000:0" drops off the front.
  EXPECT_EQ(kept.first(), u("1001:0"));
  EXPECT_EQ(kept.last(), u("7:70"));

  // Marks beyond the limit written by an older version go too.
  full.append(full);
  defaults_.set(QString::fromLatin1(Defaults::kNoticeReads), full);
  NoticeReads::markRead(defaults_, notice(8, 80));
  EXPECT_EQ(NoticeReads::marks(defaults_).size(), 500);
  EXPECT_EQ(NoticeReads::marks(defaults_).last(), u("8:80"));
}

}  // namespace
}  // namespace support_test
