/*
 * Tests the line protocol between the chat and its helper by feeding bytes to a Reader, with no
 * process involved. ChatLink::line() writes a message as one line of JSON, append() takes bytes as
 * they come, and next() gives the following whole message or nothing. Lines that are no message or
 * too long are covered as well, and so are records turned to JSON and back.
 */
#include "SupportFixture.h"

#include "support/panel/ChatLink.h"

#include <gtest/gtest.h>

namespace support_test {
namespace {

TEST(ChatLinkTest, MessagesComeWholeHoweverTheBytesArrive) {
  const QByteArray stream = ChatLink::line(ChatLink::kStatus, {{u("text"), u("第一\n行")}}) +
                            ChatLink::line(ChatLink::kShow) +
                            ChatLink::line(ChatLink::kLoad, {{u("url"), u("https://a.example/")}});
  // One message a line: a line break inside a text is escaped.
  EXPECT_EQ(stream.count('\n'), 3);
  // Pieces of one byte, of seven, and the whole stream: the first two end inside messages and the
  // last brings three at once, so next() is called until it gives nothing.
  for (const qsizetype piece : {qsizetype(1), qsizetype(7), stream.size()}) {
    ChatLink::Reader reader;
    QList<QJsonObject> messages;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
      reader.append(stream.mid(at, piece));
      while (const std::optional<QJsonObject> message = reader.next()) messages.append(*message);
    }
    ASSERT_EQ(messages.size(), 3) << piece;
    EXPECT_EQ(ChatLink::kindOf(messages[0]), u("status"));
    EXPECT_EQ(messages[0].value(u("text")).toString(), u("第一\n行"));
    EXPECT_EQ(ChatLink::kindOf(messages[1]), u("show"));
    EXPECT_EQ(messages[2].value(u("url")).toString(), u("https://a.example/"));
  }
}

TEST(ChatLinkTest, WhatIsNoMessageIsSkipped) {
  ChatLink::Reader reader;
  // One call of next() passes over the text, the array and the empty line, and gives the object
  // behind them.
  reader.append("not json\n[1,2]\n\n{\"m\":\"show\"}\n{\"m\":");
  std::optional<QJsonObject> message = reader.next();
  ASSERT_TRUE(message);
  EXPECT_EQ(ChatLink::kindOf(*message), u("show"));
  EXPECT_FALSE(reader.next());  // the last line is not whole yet

  // A line that grows past the limit is dropped whole, and what follows reads.
  ChatLink::Reader flooded;
  flooded.append("{\"m\":\"status\",\"text\":\"");
  const QByteArray block(1024 * 1024, 'x');
  for (qsizetype sent = 0; sent <= ChatLink::kMaxLine; sent += block.size()) {
    flooded.append(block);
    EXPECT_FALSE(flooded.next());
  }
  // The end of the long line has to come first: the reader skips up to it, and "close" is the
  // first message after it.
  flooded.append("\"}\n" + ChatLink::line(ChatLink::kClose));
  message = flooded.next();
  ASSERT_TRUE(message);
  EXPECT_EQ(ChatLink::kindOf(*message), u("close"));
  EXPECT_FALSE(flooded.next());
}

TEST(ChatLinkTest, AReaderWithALimitTellsALineOverIt) {
  const QByteArray fits = ChatLink::line(ChatLink::kShown);
  // A line as long as the limit passes, its line break counted. The next reader's limit is smaller
  // by 2, so the line is over it even with the break left out. For the last one, 9 bytes against 8
  // are too many before a line end has come.
  ChatLink::Reader reader(fits.size());
  reader.append(fits);
  EXPECT_TRUE(reader.next());
  EXPECT_FALSE(reader.overflowed());
  // Over the limit whether it came whole or is still coming.
  ChatLink::Reader whole(fits.size() - 2);
  whole.append(fits);
  EXPECT_FALSE(whole.next());
  EXPECT_TRUE(whole.overflowed());
  ChatLink::Reader coming(8);
  coming.append(QByteArray(9, 'x'));
  EXPECT_FALSE(coming.next());
  EXPECT_TRUE(coming.overflowed());
}

TEST(ChatLinkTest, RecordsCrossThePipeUnchanged) {
  const ChatLink::Profile profile{u("5f0c…"), u("Version/18.0 Safari/605.1.15"), u("Yarvo"), u("")};
  const ChatLink::Profile back = ChatLink::profileFrom(ChatLink::toJson(profile));
  EXPECT_EQ(back.storageName, profile.storageName);
  EXPECT_EQ(back.userAgentSuffix, profile.userAgentSuffix);
  EXPECT_EQ(back.applicationName, profile.applicationName);
  EXPECT_EQ(back.organizationName, profile.organizationName);

  using D = ChatLink::LoadFailure::Domain;
  // Domains keep their identity over the link: the six listed here come back as they were, and an
  // unknown name reads as other.
  for (const D domain : {D::connection, D::certificate, D::http, D::dns, D::internal, D::other}) {
    const ChatLink::LoadFailure failure{domain, -201, u("net::ERR_CERT_DATE_INVALID")};
    const ChatLink::LoadFailure read = ChatLink::failureFrom(ChatLink::toJson(failure));
    EXPECT_EQ(read.domain, domain);
    EXPECT_EQ(read.code, -201);
    EXPECT_EQ(read.text, failure.text);
  }
  EXPECT_EQ(ChatLink::failureFrom({{u("domain"), u("martian")}}).domain, D::other);
}

}  // namespace
}  // namespace support_test
