// The socket exchange: reply parsing, the request bytes, the transport's
// failures, the peer check and the deadlines.
#include "base/L.h"
#include "core/CoreClient.h"
#include "core/ListRead.h"
#include "core/PeerCheck.h"
#include "harness/AwaitTask.h"
#include "harness/OverTheCap.h"
#include "harness/StandInCore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Checks the core client's reply parser on fixed bytes and its socket exchange against listeners
// made for the test. The exchange tests queue a scripted reply before the request that uses it,
// then look at what the client returned or threw and at what the listener recorded. Failures are
// told apart by kind: "unreachable" when no path could be connected to, accepted as a peer or
// written to in time, an empty kind when the answer was missing, cut or late, and kTooLarge for
// one over the cap. The interface language and the peer lookup outlive a single request, so the
// fixture puts both back after each test.
struct ParseCase {
  const char* name;
  QByteArray reply;
  qint64 status;
  QByteArray body;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its name and
// not as a dump of its fields.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// The parameterised tests are registered under the prefix Replies/, which is why the plain TESTs
// below can also call their suite ReplyParsing without clashing with this fixture.
class ReplyParsing : public ::testing::TestWithParam<ParseCase> {};

// A status that is missing or no number gives 0 and the body is still returned; only a header
// without an end makes parse throw.
TEST_P(ReplyParsing, SplitsStatusAndBody) {
  const ParseCase& c = GetParam();
  const CoreReply reply = CoreClient::parse(c.reply);
  EXPECT_EQ(reply.status, c.status);
  EXPECT_EQ(reply.body, c.body);
}

// Chunks are joined until a zero size or the first size that can't be read. Sizes are hexadecimal
// and end at a semicolon: 4 and then 5;name=x give abcd and efghi, while 10 asks for sixteen bytes
// and returns the three that are there. After a good chunk of 2, a size of zz, -2 or one too large
// for a number ends the body at ab without an error. Header lines part only at CR LF, so a
// Transfer-Encoding behind a bare line feed belongs to the status line and the body stays as it
// came.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyParsing,
    ::testing::Values(
        ParseCase{"StatusOnly", "HTTP/1.1 200 OK\r\n\r\n", 200, ""},
        ParseCase{"ErrorStatusKeepsBody",
                  "HTTP/1.1 404 Not Found\r\nX: y\r\n\r\n{\"error\":\"no\"}", 404,
                  "{\"error\":\"no\"}"},
        ParseCase{"DoubleSpaces", "HTTP/1.1  201  Created\r\n\r\nx", 201, "x"},
        ParseCase{"SingleWordStatusLine", "HTTP/1.1\r\n\r\nx", 0, "x"},
        ParseCase{"NonNumericStatus", "HTTP/1.1 abc\r\n\r\nx", 0, "x"},
        ParseCase{"SignedStatus", "HTTP/1.1 +200\r\n\r\n", 200, ""},
        ParseCase{"BareLineFeedsDoNotSplit",
                  "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n", 200,
                  "4\r\nabcd\r\n"},
        ParseCase{"ChunkedInCapitals",
                  "HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: CHUNKED\r\n\r\n4\r\nabcd\r\n0\r\n\r\n",
                  200, "abcd"},
        ParseCase{"OtherCodingIsBodyUnchanged",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n4\r\nabcd\r\n", 200,
                  "4\r\nabcd\r\n"},
        ParseCase{"ChunksWithExtension",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
                  "chunked\r\n\r\n4\r\nabcd\r\n5;name=x\r\nefghi\r\n0\r\n\r\n",
                  200, "abcdefghi"},
        ParseCase{
            "ChunkSizeWithBlanksAndUpperHex",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n \tA \r\n0123456789\r\n0\r\n\r\n",
            200, "0123456789"},
        ParseCase{"ChunkLongerThanReply",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc", 200, "abc"},
        ParseCase{"NonHexSizeEndsBody",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\nzz\r\ncd\r\n",
                  200, "ab"},
        ParseCase{"NegativeSizeEndsBody",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n-2\r\ncd\r\n",
                  200, "ab"},
        ParseCase{"CutInsideSizeLine",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n5", 200, "ab"},
        ParseCase{"HugeSizeIsNotANumber",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
                  "chunked\r\n\r\n2\r\nab\r\n10000000000000000\r\ncd",
                  200, "ab"},
        ParseCase{"ContentLengthThatLiesIsIgnored",
                  "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\nshort", 200, "short"},
        // The header is read as UTF-8 text, which drops a byte order mark at
        // its start and keeps one anywhere else.
        ParseCase{"LeadingByteOrderMarkIsDropped",
                  "\xEF\xBB\xBFTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", 0, "ab"},
        ParseCase{"LaterByteOrderMarkIsKept",
                  "HTTP/1.1 200 OK\r\n\xEF\xBB\xBFTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n",
                  200, "2\r\nab\r\n"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The header ends only at CR LF CR LF. Three of those four bytes, a last header line with no blank
// line after it, or two bare line feeds all throw the same error.
TEST(ReplyParsing, RepliesWithoutHeaderEndFail) {
  for (const QByteArray& reply :
       {QByteArray(), QByteArray("\r\n\r"), QByteArray("HTTP/1.1 200 OK\r\nX: y\r\n"),
        QByteArray("HTTP/1.1 200 OK\n\n{}")}) {
    try {
      CoreClient::parse(reply);
      ADD_FAILURE() << "parsed " << reply.toStdString();
    } catch (const CoreError& error) {
      EXPECT_EQ(error.kind, "");
      EXPECT_EQ(error.message, "无法读取核心的应答");
    }
  }
}

// A hostile core must not make the parser's cost grow faster than the reply:
// extensions and header lines are walked over in place, whatever their number.
TEST(ReplyParsing, HugeChunkExtensionsAndManyHeaderLinesStillParse) {
  QByteArray extension;
  for (int i = 0; i < 20'000; ++i) extension += ";x=" + QByteArray::number(i);
  QByteArray headerLines;
  for (int i = 0; i < 20'000; ++i) headerLines += "X-Filler-" + QByteArray::number(i) + ": y\r\n";
  // Empty parts before the size are passed over: ";;4" followed by the extensions still reads as
  // 4, and the zero chunk closes the body after nine bytes.
  const QByteArray chunks =
      ";;4" + extension + "\r\nabcd\r\n5" + extension + "\r\nefghi\r\n0\r\n\r\n";
  const QByteArray reply =
      "HTTP/1.1 200 OK\r\n" + headerLines + "Transfer-Encoding: chunked\r\n\r\n" + chunks;
  const CoreReply parsed = CoreClient::parse(reply);
  EXPECT_EQ(parsed.status, 200);
  EXPECT_EQ(parsed.body, "abcdefghi");
}

TEST(ReplyParsing, ChunkedIsRecognisedAfterLowerCasingTheWholeLine) {
  // U+212A KELVIN SIGN lower-cases to "k"; U+0130 lower-cases to "i" and a
  // combining dot, which no longer spells the header's name.
  const QByteArray kelvin = "\xE2\x84\xAA";
  const QByteArray dottedI = "\xC4\xB0";
  // Comparing ASCII letters alone would miss this coding and hand back the chunk framing as part
  // of the body.
  EXPECT_EQ(CoreClient::parse("HTTP/1.1 200 OK\r\nTransfer-Encoding: chun" + kelvin +
                              "ed\r\n\r\n2\r\nab\r\n0\r\n\r\n")
                .body,
            "ab");
  EXPECT_EQ(CoreClient::parse("HTTP/1.1 200 OK\r\nTransfer-Encod" + dottedI +
                              "ng: chunked\r\n\r\n2\r\nab\r\n")
                .body,
            "2\r\nab\r\n");
}

TEST(SocketPaths, SystemFolderThenTemporaryFolderWithUserID) {
  const CoreClient client("acme");
  const QStringList paths = client.socketPaths();
  // The order counts, because a request tries the paths from first to last. The user's number in
  // the second name keeps users who share a temporary folder apart.
  ASSERT_EQ(paths.size(), 2);
  EXPECT_EQ(paths[0], "/var/run/" YARVO_TEST_APP_ID ".acme.sock");
  EXPECT_EQ(paths[1], QDir::tempPath() + "/" YARVO_TEST_APP_ID ".acme." +
                          QString::number(getuid()) + ".sock");
}

// The temporary folder is resolved once for each value of TMPDIR, not once
// for the process: a changed TMPDIR moves the path.
TEST(SocketPaths, TheTemporaryFolderFollowsTMPDIR) {
  const QTemporaryDir first;
  const QTemporaryDir second;
  // An unset TMPDIR differs from an empty one, so the test remembers which it was and restores
  // exactly that for the tests that run later in this process.
  const bool hadValue = qEnvironmentVariableIsSet("TMPDIR");
  const QByteArray saved = qgetenv("TMPDIR");
  // The third round goes back to the first folder, so a path remembered from the second would be
  // caught as well.
  for (const QTemporaryDir* folder : {&first, &second, &first}) {
    qputenv("TMPDIR", folder->path().toUtf8());
    // The expected folder is the canonical one: a TMPDIR that leads through a symbolic link must
    // come out resolved.
    EXPECT_EQ(CoreClient("acme").socketPaths().value(1),
              QDir(folder->path()).canonicalPath() + "/" YARVO_TEST_APP_ID ".acme." +
                  QString::number(getuid()) + ".sock");
  }
  if (hadValue) {
    qputenv("TMPDIR", saved);
  } else {
    qunsetenv("TMPDIR");
  }
  EXPECT_EQ(CoreClient("acme").socketPaths().value(1),
            QDir::tempPath() + "/" YARVO_TEST_APP_ID ".acme." + QString::number(getuid()) +
                ".sock");
}

class Exchange : public ::testing::Test {
 protected:
  // This runs even when a fatal assertion leaves a test early, so a changed language or a fake
  // lookup can't leak into the next test. A null lookup brings the default one back.
  void TearDown() override {
    L::apply("zh");
    PeerCheck::setLookup(nullptr);
  }

  StandInCore core;
};

TEST_F(Exchange, RequestBytesAreExact) {
  core.script(ScriptedReply::json("{}"));
  const CoreReply reply =
      CoreClient::request(core.clientPaths(), "POST", "/v1/login?x=1", QByteArray("{\"a\":1}"), 5);
  EXPECT_EQ(reply.status, 200);
  // The whole request is compared, which pins the order and spelling of the headers as well. The
  // length of 7 counts the bytes of {"a":1}, and the query stays in the request line.
  EXPECT_EQ(core.lastRequest().raw,
            "POST /v1/login?x=1 HTTP/1.1\r\n"
            "Host: core\r\n"
            "Connection: close\r\n"
            "Content-Type: application/json\r\n"
            "Content-Language: zh-CN\r\n"
            "Content-Length: 7\r\n"
            "\r\n"
            "{\"a\":1}");
}

TEST_F(Exchange, RequestWithoutBodyStillSaysJsonAndZeroLength) {
  core.script(ScriptedReply::json("{}"));
  CoreClient::request(core.clientPaths(), "GET", "/v1/hello", std::nullopt, 5);
  // The blank line must be the last thing sent: a request without a body has no bytes after its
  // header.
  EXPECT_TRUE(core.lastRequest().raw.endsWith(
      "Content-Type: application/json\r\nContent-Language: zh-CN\r\n"
      "Content-Length: 0\r\n\r\n"));
}

TEST_F(Exchange, ContentLanguageFollowsTheInterfaceLanguage) {
  const struct {
    const char* setting;
    QByteArray tag;
  } cases[] = {{"zh", "zh-CN"}, {"zh-Hant", "zh-TW"}, {"en", "en-US"}, {"ja", "ja-JP"}};
  for (const auto& c : cases) {
    // The language is changed between requests with no client object rebuilt, so the header has to
    // be worked out anew for each request.
    L::apply(c.setting);
    core.script(ScriptedReply::json("{}"));
    CoreClient::request(core.clientPaths(), "GET", "/v1/hello", std::nullopt, 5);
    EXPECT_EQ(core.lastRequest().header("Content-Language"), c.tag) << c.setting;
  }
}

TEST_F(Exchange, PostWithEmptyMapSendsEmptyObject) {
  core.script(ScriptedReply::json("null"));
  const CoreClient client("demo", core.clientPaths());
  // An empty map is still a body and goes out as the two bytes {}, unlike std::nullopt, which
  // sends none. The answer null must count as success for an optional result.
  const auto outcome =
      awaitTask(client.send<std::optional<Ignored>>("POST", "/v1/logout", QVariantMap{}));
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(core.lastRequest().body, "{}");
}

// A call that doesn't throw is a failure too. An exception of another type isn't caught here and
// ends the test through GoogleTest.
void expectError(const std::function<void()>& call, const QString& kind, const QString& message) {
  try {
    call();
    ADD_FAILURE() << "no error";
  } catch (const CoreError& error) {
    EXPECT_EQ(error.kind, kind);
    EXPECT_EQ(error.message, message);
  }
}

// In these tests kUnreachable covers everything up to the last byte of the request, a stalled
// write included; kNoAnswer is for a time-out while waiting for the reply.
const QString kUnreachable = QStringLiteral("无法连接核心，请重新打开程序");
const QString kNoAnswer = QStringLiteral("核心没有响应，请稍后再试");

TEST_F(Exchange, NoListenerIsUnreachable) {
  const QString missing = core.folder() + "/nobody.sock";
  expectError(
      [&] {
        CoreClient::request({missing, missing + "2"}, "GET", "/v1/hello", {}, 5);
      },
      "unreachable", kUnreachable);
  // With no path at all the loop over paths has nothing to try, and the caller gets the same error
  // as when each path fails.
  expectError([&] { CoreClient::request({}, "GET", "/v1/hello", {}, 5); }, "unreachable",
              kUnreachable);
}

TEST_F(Exchange, PathLongerThan103BytesIsSkipped) {
  // A real socket at a 104-byte path would be reached by Linux; the client must not try it.
  const QString longPath = "/" + QString(103, QLatin1Char('x'));
  core.script(ScriptedReply::json("{}"));
  const CoreReply reply =
      CoreClient::request({longPath, core.socketPath()}, "GET", "/v1/hello", {}, 5);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(core.connections(), 1);
}

TEST_F(Exchange, FailureAfterConnectingDoesNotTryTheNextPath) {
  StandInCore second;
  core.script(ScriptedReply{.ending = ScriptedReply::Ending::closeWithoutReply});
  // Once connected, the first core may already have acted on the request, so sending it to the
  // next path could carry it out twice. The second core must therefore see no connection at all.
  expectError(
      [&] {
        CoreClient::request({core.socketPath(), second.socketPath()}, "GET", "/v1/x", {}, 5);
      },
      "", "无法读取核心的应答");
  EXPECT_EQ(second.connections(), 0);
}

TEST_F(Exchange, ClosingWithoutReplyIsABadResponse) {
  core.script(ScriptedReply{.ending = ScriptedReply::Ending::closeWithoutReply});
  expectError([&] { CoreClient::request(core.clientPaths(), "GET", "/v1/x", {}, 5); }, "",
              "无法读取核心的应答");
}

TEST_F(Exchange, ReplyCutInsideTheHeaderIsABadResponse) {
  ScriptedReply reply = ScriptedReply::json("{}");
  // Twenty bytes stop short of the blank line, so the parser never finds the end of the header.
  reply.cutAfter = 20;
  core.script(reply);
  expectError([&] { CoreClient::request(core.clientPaths(), "GET", "/v1/x", {}, 5); }, "",
              "无法读取核心的应答");
}

TEST_F(Exchange, ChunkedReplyFromTheCoreIsJoined) {
  ScriptedReply reply = ScriptedReply::json(R"({"up":1,"down":2,"padding":"0123456789"})");
  reply.chunked = true;
  // Five bytes a chunk split the JSON without regard to its tokens: the first chunk is {"up" and
  // the second :1,"d, so the key "down" is spread over two.
  reply.chunkSize = 5;
  core.script(reply);
  EXPECT_EQ(CoreClient::request(core.clientPaths(), "GET", "/v1/traffic", {}, 5).body, reply.body);
}

TEST_F(Exchange, SilentCoreTimesOutAsNoAnswer) {
  core.script(ScriptedReply{.ending = ScriptedReply::Ending::neverAnswer});
  expectError([&] { CoreClient::request(core.clientPaths(), "GET", "/v1/x", {}, 1); }, "",
              kNoAnswer);
}

TEST_F(Exchange, TricklingCoreIsCutOffAtTheOverallDeadline) {
  // One byte every 300 ms keeps each read alive; only the deadline for the whole exchange ends it.
  ScriptedReply reply = ScriptedReply::json(QByteArray(64, 'x'));
  reply.trickle = 300ms;
  core.script(reply);
  expectError([&] { CoreClient::request(core.clientPaths(), "GET", "/v1/x", {}, 1); }, "",
              kNoAnswer);
}

TEST_F(Exchange, WriteThatCannotFinishInTimeIsUnreachable) {
  // A listener that never accepts or reads: the kernel buffer fills and the write must give up.
  const QByteArray path = (core.folder() + "/deaf.sock").toUtf8();
  const int deaf = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // Zeroing the whole address first leaves a zero byte after the path, since the copy below takes
  // only the path's own bytes. The path has to fit into sun_path.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  ASSERT_EQ(::bind(deaf, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(deaf, 4), 0);
  expectError(
      [&] {
        // The connect succeeds because the kernel puts it into the backlog without an accept. The
        // 16 MiB body is more than the socket buffers hold, so the write stalls and the failure
        // comes before any reply could be awaited.
        CoreClient::request({QString::fromUtf8(path)}, "POST", "/v1/x", QByteArray(16 << 20, 'x'),
                            1);
      },
      "unreachable", kUnreachable);
  ::close(deaf);
}

TEST_F(Exchange, ReplyOverTheCapIsATooLargeAnswerAndTheRestIsNotRead) {
  // Answers that would decode: only their length is wrong.
  const QByteArray head = "HTTP/1.1 200 OK\r\n\r\n{\"up\":1,\"down\":2}";
  // The header counts towards the cap: the blanks fill header and body together to exactly
  // kMaxReplyBytes. Blanks after a JSON value are legal, so the decoder would have no complaint.
  const QByteArray atCap = head + QByteArray(CoreClient::kMaxReplyBytes - head.size(), ' ');
  // The replies are used in the order they are queued. The loop takes the first two, one byte over
  // the cap and 64 MiB over it, and the plain request after it takes the one that just fits.
  core.script(ScriptedReply::bytes(atCap + ' '));
  core.script(ScriptedReply::bytes(head + QByteArray(64 << 20, ' ')));
  core.script(ScriptedReply::bytes(atCap));
  const CoreClient client("demo", core.clientPaths());
  for (int i = 0; i < 2; ++i) {
    const auto outcome = awaitTask(client.send<Traffic>("GET", "/v1/traffic?n=1"));
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind, CoreClient::kTooLarge);
    EXPECT_EQ(outcome.error->message, "bad answer from core (/v1/traffic?n=1)");
  }
  const CoreReply reply = CoreClient::request(core.clientPaths(), "GET", "/v1/x", {}, 5);
  EXPECT_EQ(reply.status, 200);
  // The body starts after the blank line, so the header's length and the four bytes of CR LF CR LF
  // are taken off.
  EXPECT_EQ(reply.body.size(), atCap.size() - atCap.indexOf("\r\n\r\n") - 4);
}

// The failure of a task, as it was thrown.
struct Thrown {
  // Keeps the exception object itself, because isListTooLarge and skimmedMembers work on it. Null
  // means the task didn't throw.
  std::exception_ptr error;
};
template <class T>
QCoro::Task<Thrown> thrownBy(QCoro::Task<T> task) {
  // The task is taken by value so that it lives in this coroutine's frame while it is awaited.
  // Catching everything lets waitFor return normally with the failure as its value.
  Thrown thrown;
  try {
    co_await std::move(task);
  } catch (...) {
    thrown.error = std::current_exception();
  }
  co_return thrown;
}

// A node list over the cap is read through to its end without being kept:
// the refusal still says what the list decides, the members around it.
TEST_F(Exchange, ANodeListOverTheCapIsRefusedWithItsPlainMembers) {
  // The two parts carry no braces, so the expected text is simply both joined by a comma inside
  // one pair: the node list between them must leave neither a member nor a stray comma behind.
  const QByteArray before = R"("mode":"global","auto_pick":"p")";
  const QByteArray after = R"("selected":"b","testing":true)";
  const struct {
    const char* name;
    ScriptedReply reply;
    std::optional<QByteArray> members;
  } cases[] = {
      {"chunked", overTheCapRecord(before, after), '{' + before + ',' + after + '}'},
      {"whole", overTheCapRecord(before, after, false), '{' + before + ',' + after + '}'},
      {"no object", overTheCap(), std::nullopt},
      {"an error of the core", ScriptedReply::json(QByteArray(CoreClient::kMaxReplyBytes, ' '), 500),
       std::nullopt},
  };
  const CoreClient client("demo", core.clientPaths());
  for (const auto& c : cases) {
    core.script(c.reply);
    const std::exception_ptr error = QCoro::waitFor(thrownBy(client.nodes())).error;
    ASSERT_TRUE(error) << c.name;
    EXPECT_TRUE(isListTooLarge(error)) << c.name;
    EXPECT_EQ(CoreClient::skimmedMembers(error), c.members) << c.name;
    // A reply that is no object, or an error status, is refused as too large just the same, but it
    // has no members to decode.
    if (!c.members) continue;
    const std::optional<NodeList> list = overCapMembers<NodeList>(error);
    ASSERT_TRUE(list.has_value()) << c.name;
    // The list is absent and not empty, so a caller can tell nodes that were passed over from a
    // core that has none.
    EXPECT_FALSE(list->nodes.has_value());
    EXPECT_EQ(list->selected, QStringLiteral("b"));
    EXPECT_EQ(list->mode, QStringLiteral("global"));
    EXPECT_EQ(list->testing, true);
  }
}

// A listener that accepts only when asked. With its backlog filled, a
// blocking connect to it waits.
class BareListener {
 public:
  explicit BareListener(const QString& path) : path_(path.toUtf8()) {
    const sockaddr_un address = this->address();
    // Non-blocking, so that the accept in reached() returns at once when nobody has connected.
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The outcome is only noted here; fill() makes no attempt and returns false when the bind or
    // the listen failed.
    ready_ = ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             ::listen(listener_, 0) == 0;
  }
  ~BareListener() {
    // The fillers stay open for the whole life of the listener and are closed only here.
    for (int fd : fillers_) ::close(fd);
    ::close(listener_);
  }
  QString path() const { return QString::fromUtf8(path_); }

  // Connects until the backlog refuses more; true once it does.
  bool fill() {
    const sockaddr_un address = this->address();
    // Connecting to a Unix socket whose backlog is full fails at once with EAGAIN on a
    // non-blocking descriptor, and only that counts as filled. Another error, or eight connections
    // all taken, returns false, so the caller's assertion stops the test before it measures the
    // wrong thing.
    for (int i = 0; ready_ && i < 8; ++i) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      // Stored before the connect, so the descriptor that gets refused is closed with the others.
      fillers_.push_back(fd);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return errno == EAGAIN;
    }
    return false;
  }
  // Whether some client has connected (a connect completes into the backlog).
  bool reached() {
    // This takes the client it finds out of the backlog, so a second call asks about the next one.
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }

 private:
  sockaddr_un address() const {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies without a terminator; the zeroed address supplies it as long as the path is shorter
    // than sun_path.
    std::memcpy(address.sun_path, path_.constData(), static_cast<size_t>(path_.size()));
    return address;
  }

  QByteArray path_;
  int listener_ = -1;
  bool ready_ = false;
  std::vector<int> fillers_;
};

TEST_F(Exchange, ConnectWaitingOnAFullBacklogSpendsTheWholeDeadline) {
  // The connect gets only the exchange's time, and once that is spent no later
  // path is tried: a quit over a jammed socket ends within its one time-out.
  BareListener jammed(core.folder() + "/jammed.sock");
  BareListener next(core.folder() + "/next.sock");
  ASSERT_TRUE(jammed.fill());
  expectError(
      [&] {
        CoreClient::request({jammed.path(), next.path()}, "POST", "/v1/quit", {}, 1);
      },
      "unreachable", kUnreachable);
  // The second listener has room in its backlog, so even a connect that sent nothing would be
  // found here.
  EXPECT_FALSE(next.reached());
}

// The three lookups ignore the descriptor and give a fixed answer: a user who isn't the one
// running the test, root with its number 0, and no credentials at all.
std::optional<uid_t> otherUser(int) {
  return getuid() + 4242;
}
std::optional<uid_t> rootUser(int) {
  return 0;
}
std::optional<uid_t> unknownUser(int) {
  return std::nullopt;
}

TEST_F(Exchange, ListenerOfAnotherUserIsNotTrusted) {
  PeerCheck::setLookup(&otherUser);
  // A good reply is waiting, so the request would succeed if the client went ahead. The error can
  // only come from its own check of the peer.
  core.script(ScriptedReply::json("{}"));
  expectError(
      [&] { CoreClient::request(core.clientPaths(), "GET", "/v1/login", QByteArray("{}"), 5); },
      "unreachable", kUnreachable);
  EXPECT_TRUE(core.requests().isEmpty()) << "nothing may be written to an untrusted listener";
}

TEST_F(Exchange, ListenerWithoutCredentialsIsNotTrusted) {
  PeerCheck::setLookup(&unknownUser);
  expectError([&] { CoreClient::request(core.clientPaths(), "GET", "/v1/x", {}, 5); },
              "unreachable", kUnreachable);
}

TEST_F(Exchange, UntrustedListenerIsSkippedForTheNextPath) {
  StandInCore trusted;
  trusted.script(ScriptedReply::json("{}"));
  // The first listener's peer runs as someone else; the second is ours.
  static int calls = 0;
  // The counter is static because a lambda that captures nothing is needed for the function
  // pointer. It is reset here since a repeated run in the same process would otherwise start above
  // zero and never refuse the first listener.
  calls = 0;
  PeerCheck::setLookup(
      [](int) -> std::optional<uid_t> { return ++calls == 1 ? getuid() + 1 : getuid(); });
  const CoreReply reply =
      CoreClient::request({core.socketPath(), trusted.socketPath()}, "GET", "/v1/hello", {}, 5);
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(core.requests().isEmpty());
  EXPECT_EQ(trusted.requests().size(), 1);
}

TEST_F(Exchange, RootAndOwnListenersAreTrusted) {
  PeerCheck::setLookup(&rootUser);
  core.script(ScriptedReply::json("{}"));
  EXPECT_EQ(CoreClient::request(core.clientPaths(), "GET", "/v1/x", {}, 5).status, 200);
  // With the default lookup back, the listener's real owner is asked for, and that is the user
  // running this test.
  PeerCheck::setLookup(nullptr);
  core.script(ScriptedReply::json("{}"));
  EXPECT_EQ(CoreClient::request(core.clientPaths(), "GET", "/v1/x", {}, 5).status, 200);
}

TEST_F(Exchange, CallsRunConcurrentlyBeyondTheCoreCount) {
  // Sixteen calls held by the core at once must all be in flight together.
  core.setHandler([](const RecordedRequest&) {
    ScriptedReply reply = ScriptedReply::json("{\"up\":1,\"down\":1}");
    // The delay holds each call open long enough for the others to arrive while it waits.
    reply.delay = 300ms;
    return reply;
  });
  const CoreClient client("demo", core.clientPaths());
  // A QCoro task starts running when it is created, so all sixteen requests are under way before
  // the first waitFor. Waiting for them in order is fine, as the rest go on meanwhile.
  std::vector<QCoro::Task<TaskOutcome<Traffic>>> tasks;
  for (int i = 0; i < 16; ++i)
    tasks.push_back(detail::capture(client.send<Traffic>("GET", "/v1/traffic")));
  for (auto& task : tasks) EXPECT_TRUE(QCoro::waitFor(task).ok());
  EXPECT_EQ(core.requests().size(), 16);
}

QCoro::Task<bool> resumesOnCallerThread(const CoreClient& client) {
  // Noted before the co_await, because the exchange runs on a pool thread and the code after it
  // must not stay there.
  QThread* const before = QThread::currentThread();
  co_await client.send<Traffic>("GET", "/v1/traffic");
  co_return QThread::currentThread() == before;
}

TEST_F(Exchange, CallerResumesOnItsOwnThread) {
  core.script(ScriptedReply::json("{\"up\":1,\"down\":2}"));
  const CoreClient client("demo", core.clientPaths());
  const auto outcome = awaitTask(resumesOnCallerThread(client));
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(*outcome.value);
  // An exchange blocks its pool thread until the reply is in, so the pool needs far more threads
  // than there are processors.
  EXPECT_GE(CoreClient::pool().maxThreadCount(), 64);
}

}  // namespace
