/*
 * Drives the single-instance handoff with real Unix sockets, real folders and changed environment
 * variables. Two sides take part: the test's own thread runs the event loop that serves the first
 * instance, while a blocking client runs on a worker thread, so helpers pump events until the
 * worker is done. The path tests then settle where the socket may live, and the fixture tests
 * claim that path, hand over to it and check what arrives. Environment variables and the peer
 * lookup belong to the whole process, so each change is undone when its scope or fixture ends.
 */
#include "core/PeerCheck.h"
#include "shell/SingleInstance.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>

namespace {

using Handoff = SingleInstance::Handoff;
using Reach = SingleInstance::Reach;

// A handoff made at run time, as a second start would make it.
Handoff handoffOf(const QStringList& arguments) {
  Handoff handoff;
  handoff.arguments = arguments;
  // The token follows from the argument count, so one argument gives "token-1" and none gives
  // "token-0"; a receiver's token can be compared without being empty.
  handoff.activationToken = QStringLiteral("token-") + QString::number(arguments.size());
  return handoff;
}

// Hands over on a worker, as a second process would, while this thread's
// event loop serves the first instance.
Reach handOverServed(const QString& path, const Handoff& handoff, int timeoutMs = 3000) {
  // The lambda holds copies, since it runs on another thread. Calling handOver here directly would
  // block the event loop that has to produce the answer.
  QFuture<Reach> reach = QtConcurrent::run(
      [path, handoff, timeoutMs] { return SingleInstance::handOver(path, handoff, timeoutMs); });
  QElapsedTimer waited;
  waited.start();
  while (!reach.isFinished() && waited.elapsed() < 10000) QCoreApplication::processEvents();
  // Waits for the worker if it is still busy, so the ten seconds above bound only the serving of
  // events, not this call.
  return reach.result();
}

sockaddr_un unixAddress(const QString& path) {
  // Zeroed first, because the copy below brings no terminator: the zero bytes left after the path
  // end it. The path must therefore be shorter than sun_path.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(path);
  std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
  return address;
}

// A Unix socket bound at path; listening (and never answering) or left behind.
int boundSocket(const QString& path, bool listening) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = unixAddress(path);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Once listening, the kernel completes connections into the backlog though nobody accepts them,
  // so a client connects and then waits. Without this, connecting is refused. The caller closes
  // the descriptor; the socket file stays behind.
  if (listening) EXPECT_EQ(::listen(fd, 4), 0);
  return fd;
}

// Writes bytes to the listener at path as a client of no particular kind and
// lets the listener read them; true when it answered anything.
bool sendRaw(const QString& path, const QByteArray& bytes) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = unixAddress(path);
  EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Sent from a worker because a long text can fill the socket buffer and block until this thread
  // lets the listener read. MSG_NOSIGNAL turns a connection closed midway into an error instead of
  // a SIGPIPE that would end the test program.
  QFuture<ssize_t> sent = QtConcurrent::run(
      [fd, bytes] { return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL); });
  QElapsedTimer waited;
  waited.start();
  while (!sent.isFinished() && waited.elapsed() < 5000) QCoreApplication::processEvents();
  // The end of the send only means that the bytes were queued or refused; these extra rounds let
  // the listener read them and reply.
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
  char answer[8] = {};
  // Does not wait: no answer yet gives -1 and a connection closed by the listener gives 0, and
  // both count as not answered.
  const bool answered = ::recv(fd, answer, sizeof answer, MSG_DONTWAIT) > 0;
  ::close(fd);
  return answered;
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  // Restores the real lookup even when a failed ASSERT leaves a test early, so a faked user cannot
  // leak into the next test.
  ~SingleInstanceTest() override { PeerCheck::setLookup(nullptr); }
  QString path() const { return folder_.path() + QStringLiteral("/test.instance"); }
  QTemporaryDir folder_;
};

TEST(SingleInstanceHandoff, ReadsItsOwnLineAndNothingElse) {
  // The second argument mixes non-Latin letters, quotes and a line end. The line end must be
  // escaped when encoded, since a raw one would split the message in two.
  const Handoff sent = handoffOf({QStringLiteral("--autostart"), QStringLiteral("名前 \"x\"\n")});
  const std::optional<Handoff> read = Handoff::decode(sent.encode());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->arguments, sent.arguments);
  EXPECT_EQ(read->activationToken, sent.activationToken);
  EXPECT_EQ(sent.encode().count('\n'), 1) << "one line, however the arguments read";

  // Each entry breaks one rule of the format, and decoding must give nothing rather than a partly
  // filled handoff.
  const char* const broken[] = {
      R"({"arguments":[],"activation_token":""})",          // no line end
      "{\"arguments\":[1],\"activation_token\":\"\"}\n",    // an argument that is no text
      "{\"arguments\":\"a\",\"activation_token\":\"\"}\n",  // no list
      "{\"arguments\":[]}\n",                               // no token
      "[\"a\"]\n",                                          // no object
      "{\"arguments\":[\n",                                 // cut short
  };
  for (const char* line : broken) EXPECT_FALSE(Handoff::decode(QByteArray(line))) << line;
}

// Sets an environment variable for the life of the object (unset: null).
class ScopedVariable {
 public:
  // Null and empty differ here: QByteArray() removes the variable, QByteArray("") sets it to an
  // empty text. The name is kept as a pointer, so it must outlive the object, as a literal does.
  ScopedVariable(const char* name, const QByteArray& value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      qputenv(name_, *old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Holds nothing when the variable was not set before, which tells the destructor to remove it
  // rather than leave it empty.
  std::optional<QByteArray> old_;
};

mode_t modeOf(const QString& path) {
  // lstat looks at a link itself, not at its target. The mask drops the file type and keeps the
  // permission, set-id and sticky bits: a folder's 040700 becomes 0700.
  struct stat info {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return info.st_mode & 07777;
}

void setMode(const QString& path, mode_t mode) {
  // A failed ASSERT leaves only this helper; the calling test goes on, marked as failed.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

TEST(SingleInstancePath, NamesTheTenantInsideAPrivateFolder) {
  QTemporaryDir runtime;
  setMode(runtime.path(), 0700);
  const ScopedVariable xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  // A tenant name that tries to climb out of the folder: its slashes must become %2f and its space
  // %20, so that it stays a single file name.
  const std::optional<QString> path = SingleInstance::serverPath(QStringLiteral("../a/b c"));
  ASSERT_TRUE(path);
  EXPECT_EQ(path->section(u'/', 0, -2), runtime.path() + QStringLiteral("/net.yarvo.client"));
  EXPECT_EQ(modeOf(path->section(u'/', 0, -2)), 0700u);
  const QString name = path->section(u'/', -1);
  // Of the three dots, the last two are the tenant's own and the first ends whatever stands before
  // it, which is left open here.
  EXPECT_TRUE(name.endsWith(QStringLiteral("...%2fa%2fb%20c.instance"))) << name.toStdString();
  EXPECT_NE(SingleInstance::serverPath(QStringLiteral("a")),
            SingleInstance::serverPath(QStringLiteral("b")));
}

// Without XDG_RUNTIME_DIR (a start from cron, su or a bare X session), or
// with one that others can write to, the socket goes to the user's cache
// folder, which is made when missing; never to the shared temporary folder.
TEST(SingleInstancePath, WithoutAUsableRuntimeFolderTheCacheFolderServes) {
  QTemporaryDir home;
  QTemporaryDir runtime;
  setMode(runtime.path(), 0777);
  // Unset, so that the cache folder follows from HOME, which points to an empty temporary folder;
  // .cache does not exist there at the start.
  const ScopedVariable noCache("XDG_CACHE_HOME", QByteArray());
  const ScopedVariable homeVariable("HOME", QFile::encodeName(home.path()));
  const QString expected = home.path() + QStringLiteral("/.cache/net.yarvo.client");
  // The three unusable values in turn: not set, set but empty, and a folder with mode 0777.
  for (const QByteArray& xdg : {QByteArray(), QByteArray(""), QFile::encodeName(runtime.path())}) {
    const ScopedVariable variable("XDG_RUNTIME_DIR", xdg);
    const std::optional<QString> path = SingleInstance::serverPath(QStringLiteral("t"));
    ASSERT_TRUE(path) << xdg.constData();
    EXPECT_EQ(path->section(u'/', 0, -2), expected) << xdg.constData();
    // Qt's own runtime location falls back to such a folder under /tmp when the variable is
    // missing.
    EXPECT_FALSE(path->startsWith(QStringLiteral("/tmp/runtime-")));
  }
  EXPECT_EQ(modeOf(expected), 0700u);
}

TEST(SingleInstancePath, NoPathWhenNoBaseIsPrivate) {
  QTemporaryDir shared;
  // The mode of a shared temporary folder: the sticky bit stops others from deleting files there,
  // but not from creating them first.
  setMode(shared.path(), 01777);
  const ScopedVariable xdg("XDG_RUNTIME_DIR", QByteArray());
  const ScopedVariable cache("XDG_CACHE_HOME", QFile::encodeName(shared.path()));
  EXPECT_FALSE(SingleInstance::serverPath(QStringLiteral("t")));
  EXPECT_FALSE(QFile::exists(shared.path() + QStringLiteral("/net.yarvo.client")))
      << "nothing is made where others could reach it";
}

TEST(SingleInstancePath, AFolderOthersCouldReachIsRefused) {
  const uid_t other = ::geteuid() + 4242;
  const bool root = ::geteuid() == 0;
  const struct {
    const char* what;
    // Prepares the base, which already exists with mode 0700, and what stands at the folder's
    // place. The rows that need wider modes call chmod after mkdir, because the umask would take
    // bits away from mkdir's mode.
    std::function<void(const QString& base, const QString& folder)> arrange;
    bool usable;
  } cases[] = {
      {"missing folder: made", [](const QString&, const QString&) {}, true},
      {"our folder with mode 0700",
       [](const QString&, const QString& folder) { ::mkdir(QFile::encodeName(folder), 0700); },
       true},
      {"a folder others can enter",
       [](const QString&, const QString& folder) {
         ::mkdir(QFile::encodeName(folder), 0700);
         ::chmod(QFile::encodeName(folder), 0755);
       },
       false},
      {"a folder the group can write",
       [](const QString&, const QString& folder) {
         ::mkdir(QFile::encodeName(folder), 0700);
         ::chmod(QFile::encodeName(folder), 0770);
       },
       false},
      {"a link to a private folder",
       [](const QString& base, const QString& folder) {
         // The target is private itself, so the link alone is the reason for the refusal.
         const QString target = base + QStringLiteral("/elsewhere");
         ::mkdir(QFile::encodeName(target), 0700);
         QFile::link(target, folder);
       },
       false},
      {"a file in its place",
       [](const QString&, const QString& folder) {
         QFile file(folder);
         file.open(QIODevice::WriteOnly);
       },
       false},
      {"a socket in its place",
       [](const QString&, const QString& folder) { ::close(boundSocket(folder, false)); }, false},
      {"a base others can write to",
       [](const QString& base, const QString&) { ::chmod(QFile::encodeName(base), 0777); }, false},
      {"a base others can write to, with the sticky bit",
       [](const QString& base, const QString&) { ::chmod(QFile::encodeName(base), 01777); }, false},
      {"a missing base",
       [](const QString& base, const QString&) { QDir(base).removeRecursively(); }, false},
      {"a folder of another account",
       [other](const QString&, const QString& folder) {
         ::mkdir(QFile::encodeName(folder), 0700);
         // A group of -1 leaves the group unchanged, so only the owner differs.
         EXPECT_EQ(::chown(QFile::encodeName(folder), other, gid_t(-1)), 0);
       },
       false},
      {"a base of another account",
       [other](const QString& base, const QString&) {
         EXPECT_EQ(::chown(QFile::encodeName(base), other, gid_t(-1)), 0);
       },
       false},
  };
  int checked = 0;
  for (const auto& c : cases) {
    // Recognised by the words of the row's description, so a new row that changes the owner must
    // contain them too, and the count at the end must follow.
    const bool needsRoot = std::strstr(c.what, "another account") != nullptr;
    // Only root can give a file away.
    if (needsRoot && !root) continue;
    // A new parent for each row, so nothing arranged for one is left for the next.
    QTemporaryDir parent;
    const QString base = parent.filePath(QStringLiteral("base"));
    ASSERT_TRUE(QDir().mkdir(base));
    setMode(base, 0700);
    const QString folder = base + QStringLiteral("/net.yarvo.client");
    c.arrange(base, folder);
    const std::optional<QString> got = SingleInstance::privateFolder(base);
    EXPECT_EQ(got.has_value(), c.usable) << c.what;
    if (got) {
      EXPECT_EQ(*got, QFileInfo(folder).absoluteFilePath()) << c.what;
      EXPECT_EQ(modeOf(folder), 0700u) << c.what;
    }
    ++checked;
  }
  // Guards against rows skipped unnoticed: root runs all twelve, any other user ten.
  EXPECT_EQ(checked, int(std::size(cases)) - (root ? 0 : 2));
}

TEST_F(SingleInstanceTest, WithoutAPathTheProgramRunsUncheckedAndAlone) {
  // An empty path, as when no private folder was found, still yields a first instance, but one
  // that no later start can reach.
  SingleInstance::Claim claim = SingleInstance::claim(QString(), Handoff{});
  ASSERT_TRUE(claim.first);
  EXPECT_FALSE(claim.first->listening());
}

TEST_F(SingleInstanceTest, ASecondStartHandsItsArgumentsToTheFirst) {
  SingleInstance::Claim first = SingleInstance::claim(path(), Handoff{});
  ASSERT_TRUE(first.first);
  ASSERT_TRUE(first.first->listening());
  QList<Handoff> received;
  // Called in the thread that emits the signal, here the one pumping events, so the list needs no
  // lock.
  QObject::connect(first.first.get(), &SingleInstance::handedOver,
                   [&received](const Handoff& handoff) { received.append(handoff); });

  const Handoff second = handoffOf({QStringLiteral("--autostart")});
  EXPECT_EQ(handOverServed(path(), second), Reach::taken);
  ASSERT_EQ(received.size(), 1);
  EXPECT_EQ(received[0].arguments, second.arguments);
  EXPECT_EQ(received[0].activationToken, second.activationToken);

  // A start that comes while the first listens is no first instance itself.
  QFuture<std::pair<bool, Reach>> other = QtConcurrent::run([this] {
    // claim itself hands over when it finds a listener and waits for the answer, so it too must
    // run beside the event loop.
    const SingleInstance::Claim claim =
        SingleInstance::claim(path(), handoffOf({QStringLiteral("again")}));
    // Only plain values leave the worker; the claim itself ends there.
    return std::pair{claim.first != nullptr, claim.other};
  });
  while (!other.isFinished()) QCoreApplication::processEvents();
  EXPECT_FALSE(other.result().first);
  EXPECT_EQ(other.result().second, Reach::taken);
  ASSERT_EQ(received.size(), 2);
  EXPECT_EQ(received[1].arguments, QStringList{QStringLiteral("again")});
}

TEST_F(SingleInstanceTest, NobodyListensWhereNoInstanceRunsOrOneHasEnded) {
  // No socket file at all, as on a first start.
  EXPECT_EQ(SingleInstance::handOver(path(), Handoff{}), Reach::nobody);
  // The socket file of a program that ended without removing it.
  ::close(boundSocket(path(), false));
  ASSERT_TRUE(QFile::exists(path()));
  // Now the file exists but nobody listens behind it, which must give the same result as a missing
  // file.
  EXPECT_EQ(SingleInstance::handOver(path(), Handoff{}), Reach::nobody);
  SingleInstance::Claim claim = SingleInstance::claim(path(), Handoff{});
  ASSERT_TRUE(claim.first);
  EXPECT_TRUE(claim.first->listening()) << "the stale socket is replaced";
}

TEST_F(SingleInstanceTest, AListenerThatNeverAnswersIsNoInstanceToHandTo) {
  const int silent = boundSocket(path(), true);
  QElapsedTimer took;
  took.start();
  // Called without a worker, since no event loop is needed: the kernel alone accepts the
  // connection, and the 300 ms run out waiting for an answer.
  EXPECT_EQ(SingleInstance::handOver(path(), handoffOf({}), 300), Reach::silent);
  EXPECT_LT(took.elapsed(), 3000) << "bounded by the time limit";
  // Nor is it replaced: it may be an instance that is only slow.
  SingleInstance::Claim claim = SingleInstance::claim(path(), handoffOf({}));
  EXPECT_FALSE(claim.first);
  EXPECT_EQ(claim.other, Reach::silent);
  ::close(silent);
}

TEST_F(SingleInstanceTest, TheFirstInstanceTakesOnlyAWellFormedLineOfItsOwnUser) {
  SingleInstance::Claim first = SingleInstance::claim(path(), Handoff{});
  ASSERT_TRUE(first.first);
  int received = 0;
  QObject::connect(first.first.get(), &SingleInstance::handedOver, [&received] { ++received; });
  const QByteArray line = handoffOf({QStringLiteral("x")}).encode();

  // The good line is accepted first, so when the same bytes are refused below, only the user can
  // be the reason.
  EXPECT_TRUE(sendRaw(path(), line));
  EXPECT_EQ(received, 1);

  // Reports a different user for every connection, whichever descriptor is asked about.
  PeerCheck::setLookup([](int) -> std::optional<uid_t> { return getuid() + 1; });
  EXPECT_FALSE(sendRaw(path(), line)) << "a client of another user is dropped";
  // Back to the real user before the next two, so that their content is what gets them refused.
  PeerCheck::setLookup(nullptr);
  EXPECT_FALSE(sendRaw(path(), QByteArray("not json at all\n")));
  // 70 * 1024 is 71680 bytes before the line end, more than a socket buffer may take at once, so
  // the listener meets it in pieces.
  EXPECT_FALSE(sendRaw(path(), QByteArray(70 * 1024, 'x') + '\n')) << "over the line limit";
  // Still the one from the good line: none of the three refused clients raised the signal.
  EXPECT_EQ(received, 1);
}

}  // namespace
