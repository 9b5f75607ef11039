/*
 * Decides whether this process is the first instance, and carries a later start's arguments to the
 * one that is. claim() tries to listen on the path; when the address is in use it turns client
 * through handOver(), which sends one JSON line over a plain blocking socket and waits for the
 * short answer in kTaken. On the listening side accept() checks each peer, read() waits for a
 * whole line, decodes it, answers and then emits handedOver(). encode() with decode(), and kTaken
 * on both sides, form the protocol, so they must change together.
 */
#include "shell/SingleInstance.h"

#include "core/PeerCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifndef YARVO_APP_ID
// Names both the private folder and the socket file, so two builds find each other only when they
// share this value.
#define YARVO_APP_ID "net.yarvo.client"
#endif

namespace {

// A handoff is a few arguments; anything longer is not one.
constexpr qsizetype kMaxLine = 64 * 1024;
// A client that connects and says nothing is dropped after this.
constexpr int kReadLimitMs = 5000;
// Compared byte for byte by handOver(); its length also tells readAnswer() when to stop.
const QByteArray kTaken("ok\n");

// Makes the tenant usable as part of a file name: "a/b" becomes "a%2fb", so a slash cannot add a
// path level, and '%' itself becomes "%25".
QString encodedTenant(const QString& tenantID) {
  QString out;
  for (const QChar c : tenantID) {
    const char16_t u = c.unicode();
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                       u == '.' || u == '_' || u == '-';
    if (plain) {
      out += c;
      continue;
    }
    for (const char byte : QString(c).toUtf8()) {
      // The cast keeps bytes above 0x7f positive where char is signed: "é" is the bytes c3 a9 and
      // gives "%c3%a9". The padding turns a tab's "9" into "%09".
      out += u'%' + QString::number(static_cast<unsigned char>(byte), 16).rightJustified(2, u'0');
    }
  }
  return out;
}

// Closes the socket on each return path of handOver(). It cannot be copied, since two owners would
// close the same number twice, the second time perhaps hitting a descriptor opened since.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Loops because send() may accept only part of the bytes. MSG_NOSIGNAL turns a peer that has
// closed into an error return; otherwise SIGPIPE would end this process. An expired send timeout
// also ends in false.
bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// Reads until the peer closes, a line feed or kTaken.size() bytes.
QByteArray readAnswer(int fd) {
  QByteArray answer;
  char buffer[16];
  while (answer.size() < kTaken.size() && !answer.endsWith('\n')) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    // A close, an error or an expired receive timeout all end here; the incomplete answer then
    // fails the comparison with kTaken.
    if (n <= 0) break;
    answer.append(buffer, n);
  }
  return answer;
}

}  // namespace

SingleInstance::Handoff SingleInstance::Handoff::ofThisProcess(const QStringList& arguments) {
  Handoff handoff;
  handoff.arguments = arguments;
  // Wayland names it XDG_ACTIVATION_TOKEN, X11 startup notification DESKTOP_STARTUP_ID.
  handoff.activationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
  // An unset variable reads as empty. With both unset the token stays an empty string, which
  // decode() still accepts.
  if (handoff.activationToken.isEmpty())
    handoff.activationToken = qEnvironmentVariable("DESKTOP_STARTUP_ID");
  return handoff;
}

QByteArray SingleInstance::Handoff::encode() const {
  QJsonObject object;
  object.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(arguments));
  object.insert(QStringLiteral("activation_token"), activationToken);
  // Compact JSON holds no raw line feed, as one inside an argument is escaped, so the byte added
  // here is the only one and marks the end for canReadLine().
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Accepts a handoff whole or not at all: one argument that is not a string rejects the line. Other
// keys in the object are ignored.
std::optional<SingleInstance::Handoff> SingleInstance::Handoff::decode(const QByteArray& line) {
  if (!line.endsWith('\n')) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(line.chopped(1), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  const QJsonValue arguments = object.value(QStringLiteral("arguments"));
  const QJsonValue token = object.value(QStringLiteral("activation_token"));
  // A missing key gives an undefined value, which fails these type tests too.
  if (!arguments.isArray() || !token.isString()) return std::nullopt;
  Handoff handoff;
  for (const QJsonValue& argument : arguments.toArray()) {
    if (!argument.isString()) return std::nullopt;
    handoff.arguments.append(argument.toString());
  }
  handoff.activationToken = token.toString();
  return handoff;
}

QStringList SingleInstance::folderBases() {
  QStringList bases;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // An unset variable is an empty string, which is not absolute, so it is left out just like a
  // relative path.
  if (QDir::isAbsolutePath(runtime)) bases.append(runtime);
  QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  if (!QDir::isAbsolutePath(cache)) cache = QDir::homePath() + QStringLiteral("/.cache");
  // The cache folder stays last: serverPath() creates only the last base.
  bases.append(cache);
  return bases;
}

std::optional<QString> SingleInstance::privateFolder(const QString& base) {
  // The base is whatever its links lead to; it must be this user's alone,
  // or another account could rename the folder away and put its own there.
  const QString real = QFileInfo(base).canonicalFilePath();
  if (real.isEmpty()) return std::nullopt;
  struct stat info {};
  // Reading by others is allowed, writing is not: a base with mode 0755 passes, 0775 does not.
  if (::stat(QFile::encodeName(real).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::nullopt;
  }
  const QString folder = real + QStringLiteral("/" YARVO_APP_ID);
  const QByteArray native = QFile::encodeName(folder);
  // An existing entry is no failure here, because the check below applies equally to a folder just
  // made and one found. There 0700 & 077 is 0 and passes, while 0750 leaves 050 and is refused.
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  // Whatever stood there already is checked as it is, not followed.
  if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    return std::nullopt;
  }
  return folder;
}

std::optional<QString> SingleInstance::serverPath(const QString& tenantID) {
  const QStringList bases = folderBases();
  for (const QString& base : bases) {
    // The cache folder may not exist yet on a new account.
    if (base == bases.last()) QDir().mkpath(base);
    // The first usable base wins. With the default id, tenant "a/b" gives
    // "net.yarvo.client/net.yarvo.client.a%2fb.instance" under it.
    if (const std::optional<QString> folder = privateFolder(base)) {
      return *folder + QStringLiteral("/" YARVO_APP_ID ".") + encodedTenant(tenantID) +
             QStringLiteral(".instance");
    }
  }
  return std::nullopt;
}

SingleInstance::Reach SingleInstance::handOver(const QString& path, const Handoff& handoff,
                                               int timeoutMs) {
  const QByteArray native = QFile::encodeName(path);
  sockaddr_un address{};
  // The path must leave room for the closing zero byte, hence >=; the zeroed address supplies that
  // byte after the memcpy below.
  if (native.isEmpty() || size_t(native.size()) >= sizeof address.sun_path) return Reach::nobody;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, native.constData(), size_t(native.size()));

  const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.fd() < 0) return Reach::nobody;
  // Bounds the connect, each write and each read: a listener that hangs
  // must not hang this start with it.
  timeval limit{};
  limit.tv_sec = timeoutMs / 1000;
  // The remainder goes into microseconds: 3500 ms is 3 s and 500000 µs. A timeout of 0 would give
  // a zero timeval, which means no limit at all.
  limit.tv_usec = (timeoutMs % 1000) * 1000;
  ::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  int connected = -1;
  do {
    connected = ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (connected != 0 && errno == EINTR);
  // The distinction matters to claim(), which deletes the socket file on nobody. Any other error,
  // such as a timeout, may come from a live listener, so it counts as silent and the file stays.
  if (connected != 0) {
    // Refused: a socket file whose program has ended.
    return errno == ECONNREFUSED || errno == ENOENT ? Reach::nobody : Reach::silent;
  }
  // Only a program of this user (or root) is the first instance.
  if (!PeerCheck::trusted(socket.fd())) return Reach::silent;
  if (!writeAll(socket.fd(), handoff.encode())) return Reach::silent;
  return readAnswer(socket.fd()) == kTaken ? Reach::taken : Reach::silent;
}

SingleInstance::SingleInstance(QString path)
    : path_(std::move(path)), server_(new QLocalServer(this)) {
  // No access options: with them Qt binds elsewhere and renames the socket
  // into place, over the socket of an instance that listens already. The
  // private folder keeps other accounts out.
  server_->setSocketOptions(QLocalServer::NoOptions);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listening() const {
  return server_->isListening();
}

// Exactly one outcome holds on return: first is set and this process goes on, listening or not, or
// first is null and other says how the handoff went.
SingleInstance::Claim SingleInstance::claim(const QString& path, const Handoff& handoff) {
  Claim claim;
  claim.first.reset(new SingleInstance(path));
  if (path.isEmpty()) {
    qWarning(
        "yarvo: no private folder for the instance socket; running without the "
        "one-instance check");
    return claim;
  }
  QLocalServer& server = *claim.first->server_;
  if (server.listen(path)) return claim;
  if (server.serverError() == QAbstractSocket::AddressInUseError) {
    claim.other = handOver(path, handoff);
    if (claim.other != Reach::nobody) {
      // Dropping the instance tells the caller that this process is not the first.
      claim.first.reset();
      return claim;
    }
    // The socket of an instance that has ended.
    QLocalServer::removeServer(path);
    // Listening fails while a socket file exists, even a dead one, so the removal has to come
    // before this second and last try.
    if (server.listen(path)) return claim;
  }
  qWarning("yarvo: cannot listen on %s (%s); running without the one-instance check",
           qPrintable(path), qPrintable(server.errorString()));
  return claim;
}

// Takes all waiting connections in one go. A peer that fails the check is dropped before anything
// is read from it.
void SingleInstance::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerCheck::trusted(int(socket->socketDescriptor()))) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // The socket is the timer's context, so the timer does nothing once the socket is deleted.
    QTimer::singleShot(kReadLimitMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    // The line may have arrived before readyRead was connected, and no further signal would then
    // announce it.
    read(socket);
  }
}

void SingleInstance::read(QLocalSocket* socket) {
  // A partial line stays in the socket's buffer until the next readyRead; more than 65536 bytes
  // without a line feed end the connection.
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > kMaxLine) socket->abort();
    return;
  }
  // The extra byte leaves room for the line feed. A longer line comes back cut, without one, and
  // decode() refuses it.
  const std::optional<Handoff> handoff = Handoff::decode(socket->readLine(kMaxLine + 1));
  if (!handoff) {
    socket->abort();
    return;
  }
  socket->write(kTaken);
  // Unlike abort(), this lets the pending answer go out before the connection closes.
  socket->disconnectFromServer();
  emit handedOver(*handoff);
}
