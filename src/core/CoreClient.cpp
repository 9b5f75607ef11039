#include "core/CoreClient.h"

#include "base/Format.h"
#include "base/Hex.h"
#include "base/L.h"
#include "core/JsonSkim.h"
#include "core/PeerCheck.h"
#include "core/WireJson.h"

#include <QDir>
#include <QMutex>

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

#ifndef YARVO_APP_ID
#error "YARVO_APP_ID must name the application identifier"
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr qsizetype kMaxPathBytes = 103;  // the macOS socket address holds 104 with the NUL
// On the worker's stack: a buffer on the heap as large as this, freed after
// every exchange, has the allocator merge its free blocks every time.
constexpr size_t kReadChunk = 16384;
// The longest a single blocking socket call waits before the exchange looks
// at its deadline again: the kernel may overrun one long wait by a good
// fraction of it, a short one only by a little.
constexpr qint64 kBlockingSliceUs = 100'000;

const QString kAppID = QStringLiteral(YARVO_APP_ID);

QString languageTag() {
  switch (L::current()) {
    case L::Lang::zhHant:
      return QStringLiteral("zh-TW");
    case L::Lang::en:
      return QStringLiteral("en-US");
    case L::Lang::ja:
      return QStringLiteral("ja-JP");
    case L::Lang::zh:
      break;
  }
  return QStringLiteral("zh-CN");
}

// Closes the descriptor exactly once on every way out.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Microseconds left before the deadline, at least 0.
qint64 remainingUs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
  return std::max<qint64>(left.count(), 0);
}

// Milliseconds left before the deadline, at least 0.
int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return 0;
  return static_cast<int>(std::min<qint64>(left.count(), std::numeric_limits<int>::max()));
}

// Waits until fd is ready for events or the deadline passes; false on time-out or error.
bool waitReady(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const int left = remainingMs(deadline);
    if (left <= 0) return false;
    pollfd entry{fd, events, 0};
    const int result = ::poll(&entry, 1, left);
    if (result > 0) return true;
    if (result == 0) return false;
    if (errno != EINTR) return false;
  }
}

// Both time-outs, never 0 (which would mean none at all).
void setTimeouts(int fd, qint64 microseconds) {
  timeval value{};
  value.tv_sec = static_cast<time_t>(microseconds / 1'000'000);
  value.tv_usec = static_cast<suseconds_t>(microseconds % 1'000'000);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
#ifdef SO_NOSIGPIPE
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
}

// One connect: a descriptor to a trusted listener, or none, and then whether
// the exchange's time is up (no later path is tried).
struct Attempt {
  int fd = -1;
  bool timeUp = false;
};

Attempt connectTo(const QString& path, Clock::time_point deadline) {
  const QByteArray encoded = path.toUtf8();
  if (encoded.isEmpty() || encoded.size() > kMaxPathBytes || encoded.contains('\0')) return {};
  // Where no name lies (the system folder's path, on most machines) the
  // connect fails all the same: looking the name up costs less than a socket
  // made and closed on every exchange of the poll.
  struct stat entry {};
  if (::stat(encoded.constData(), &entry) != 0 && errno == ENOENT) return {};
  Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.fd() < 0) return {};

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
  // A listener whose backlog is full holds a blocking connect for as long as
  // the send time-out allows. The connect counts against the exchange's one
  // deadline (quit included): it waits a slice at a time while time is left.
  for (;;) {
    const qint64 left = remainingUs(deadline);
    if (left <= 0) return {-1, true};
    setTimeouts(socket.fd(), std::min(left, kBlockingSliceUs));
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      break;
    if (errno == EAGAIN) continue;  // the backlog is still full
    // An interrupted connect goes on in the background: wait for its outcome.
    if (errno != EINTR && errno != EINPROGRESS) return {};
    if (!waitReady(socket.fd(), POLLOUT, deadline)) return {-1, remainingUs(deadline) <= 0};
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
      return {};
    break;
  }
  if (!PeerCheck::trusted(socket.fd())) return {};
  return {socket.release(), false};
}

// True when a blocking call only ran out of its slice (or was interrupted):
// the loop around it decides by the deadline.
bool sliceEnded() {
  return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
}

bool writeAll(int fd, const QByteArray& data, Clock::time_point deadline) {
  qsizetype written = 0;
  while (written < data.size()) {
    if (!waitReady(fd, POLLOUT, deadline)) return false;
    const ssize_t result = ::send(fd, data.constData() + written,
                                  static_cast<size_t>(data.size() - written), MSG_NOSIGNAL);
    if (result < 0 && sliceEnded()) continue;
    if (result <= 0) return false;
    written += result;
  }
  return true;
}

// The next bytes of the reply into buffer: their count, 0 once the core has
// closed the connection. Throws the no-answer error when a read fails or the
// deadline passes.
qsizetype readSome(int fd, Clock::time_point deadline, char (&buffer)[kReadChunk]) {
  for (;;) {
    if (!waitReady(fd, POLLIN, deadline)) throw CoreError::noAnswer();
    const ssize_t result = ::read(fd, buffer, sizeof buffer);
    if (result < 0 && sliceEnded()) continue;
    if (result < 0) throw CoreError::noAnswer();
    return qsizetype(result);
  }
}

[[noreturn]] void skimRest(int fd, Clock::time_point deadline, const QString& path,
                           QByteArray head);

// Reads until the core closes the connection. Throws the no-answer error when
// a read fails or the deadline passes, and the too-large error of path as
// soon as the reply outgrows CoreClient::kMaxReplyBytes: the rest stays
// unread, or is skimmed when asked (skimRest).
QByteArray readAll(int fd, Clock::time_point deadline, const QString& path,
                   CoreClient::OverCap overCap) {
  QByteArray reply;
  char buffer[kReadChunk];
  for (;;) {
    const qsizetype count = readSome(fd, deadline, buffer);
    if (count == 0) return reply;
    if (reply.size() + count > CoreClient::kMaxReplyBytes) {
      if (overCap == CoreClient::OverCap::refuse) throw CoreClient::tooLarge(path);
      reply.append(buffer, count);
      skimRest(fd, deadline, path, std::move(reply));
    }
    reply.append(buffer, count);
  }
}

QByteArray requestBytes(const QString& method, const QString& path,
                        const std::optional<QByteArray>& body) {
  const qsizetype length = body ? body->size() : 0;
  const QString header =
      method + QLatin1Char(' ') + path + QStringLiteral(" HTTP/1.1\r\n") +
      QStringLiteral("Host: core\r\n") + QStringLiteral("Connection: close\r\n") +
      QStringLiteral("Content-Type: application/json\r\n") + QStringLiteral("Content-Language: ") +
      languageTag() + QStringLiteral("\r\n") + QStringLiteral("Content-Length: ") +
      QString::number(length) + QStringLiteral("\r\n\r\n");
  QByteArray bytes = header.toUtf8();
  if (body) bytes.append(*body);
  return bytes;
}

// A decimal integer with an optional sign, nothing else.
std::optional<qint64> decimal(const QString& text) {
  bool ok = false;
  const qint64 value = text.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && i == 0) continue;
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  }
  return value;
}

// A hexadecimal integer with an optional sign, within the signed 64-bit range.
std::optional<qint64> hexadecimal(const QString& text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  quint64 magnitude = 0;
  const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                 : quint64(std::numeric_limits<qint64>::max());
  for (; i < text.size(); ++i) {
    const int digit = Hex::digit(text.at(i));
    if (digit < 0) return std::nullopt;
    if (magnitude > (limit - quint64(digit)) / 16) return std::nullopt;
    magnitude = magnitude * 16 + quint64(digit);
  }
  if (negative)
    return magnitude == quint64(std::numeric_limits<qint64>::max()) + 1
               ? std::numeric_limits<qint64>::min()
               : -qint64(magnitude);
  return qint64(magnitude);
}

// A reply is read in place, as bytes. Its lines end at "\r\n", which no UTF-8
// sequence holds, and ASCII bytes decode to themselves: its lines, and their
// ASCII characters, are those of its decoded text.
constexpr QByteArrayView kLineEnd("\r\n");

// The index of the first "\r\n" at or after from, or -1. The C library looks
// for the line feed many bytes at a time.
qsizetype lineEndFrom(QByteArrayView text, qsizetype from) {
  for (qsizetype feed = text.indexOf('\n', from + 1); feed >= 0;
       feed = text.indexOf('\n', feed + 1)) {
    if (text[feed - 1] == '\r') return feed - 1;
  }
  return -1;
}

// The first non-empty piece of a chunk-size line split at ";". Only that
// piece is decoded: the extensions after it, however long, are skipped over
// without being split or copied.
QString sizePiece(QByteArrayView line) {
  qsizetype begin = 0;
  while (begin < line.size() && line[begin] == ';') ++begin;
  qsizetype end = line.indexOf(';', begin);
  if (end < 0) end = line.size();
  return QString::fromUtf8(line.sliced(begin, end - begin));
}

QByteArray dechunk(const QByteArray& reply, qsizetype position) {
  QByteArray body;
  while (position < reply.size()) {
    const qsizetype lineEnd = lineEndFrom(reply, position);
    if (lineEnd < 0) break;  // cut off inside a size line: keep what came
    const QString piece = sizePiece(QByteArrayView(reply).sliced(position, lineEnd - position));
    if (piece.isEmpty()) break;
    const std::optional<qint64> size = hexadecimal(Format::trimBlanks(piece));
    if (!size || *size < 1) break;
    const qsizetype start = lineEnd + 2;
    const qsizetype available = reply.size() - start;
    const qsizetype length = *size < available ? qsizetype(*size) : available;
    body.append(reply.constData() + start, length);
    position = start + length + 2;
  }
  return body;
}

// The index of the first "\r\n\r\n", or -1.
qsizetype headerEndIn(QByteArrayView reply) {
  for (qsizetype end = lineEndFrom(reply, 0); end >= 0; end = lineEndFrom(reply, end + 2)) {
    if (reply.sliced(end + 2).startsWith(kLineEnd)) return end;
  }
  return -1;
}

// The header's lines are walked in place too: only the status line and the
// lines that name the transfer coding are decoded, so a reply of very many
// header lines costs one pass over them and no copy.
QByteArrayView statusLine(QByteArrayView header) {
  const qsizetype end = lineEndFrom(header, 0);
  return end < 0 ? header : header.first(end);
}

// The second word of the status line read as a decimal integer; 0 otherwise.
qint64 statusOf(QByteArrayView line) {
  const QString text = QString::fromUtf8(line);
  int word = 0;
  for (QStringView piece : QStringView(text).tokenize(u' ', Qt::SkipEmptyParts)) {
    if (++word == 2) return decimal(piece.toString()).value_or(0);
  }
  return 0;
}

// Whether the line's text lower-cased opens with the lower-case ASCII name.
// No character outside ASCII lower-cases to one of the name's characters
// alone, so the line's first bytes decide, each ASCII and in either case.
bool opensWith(QByteArrayView line, QByteArrayView name) {
  if (line.size() < name.size()) return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char c = line[i];
    if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != name[i]) return false;
  }
  return true;
}

// Decoding drops this mark at the start of the header and nowhere else.
constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// The first "transfer-encoding:" line (lower-cased) that names chunked decides.
bool isChunked(QByteArrayView header) {
  static constexpr QByteArrayView kName("transfer-encoding:");
  qsizetype start = header.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
  for (;;) {
    const qsizetype end = lineEndFrom(header, start);
    const QByteArrayView line = header.sliced(start, (end < 0 ? header.size() : end) - start);
    // The whole line is lower-cased: U+212A KELVIN SIGN, for one, becomes "k".
    if (opensWith(line, kName) &&
        QString::fromUtf8(line).toLower().contains(QLatin1String("chunked"))) {
      return true;
    }
    if (end < 0) return false;
    start = end + kLineEnd.size();
  }
}

// A chunked body undone as it comes, piece by piece, by the rules dechunk()
// follows for a whole one: the data of each chunk goes to the sink as it
// arrives, and no more of the framing is kept than the head of a size line.
class ChunkedStream {
 public:
  template <class Sink>
  void feed(QByteArrayView bytes, Sink&& sink) {
    qsizetype at = 0;
    while (at < bytes.size() && at_ != At::end) {
      if (at_ == At::size) {
        at = takeSizeLine(bytes, at);
      } else if (at_ == At::data) {
        const qsizetype length = qsizetype(std::min<qint64>(left_, bytes.size() - at));
        sink(bytes.sliced(at, length));
        at += length;
        left_ -= length;
        if (left_ == 0) at_ = At::lineEnd;
      } else {
        // The two bytes after the data, whatever they are.
        const qsizetype length = std::min<qsizetype>(2 - lineEndSeen_, bytes.size() - at);
        at += length;
        lineEndSeen_ += int(length);
        if (lineEndSeen_ == 2) {
          lineEndSeen_ = 0;
          at_ = At::size;
        }
      }
    }
  }
  bool ended() const { return at_ == At::end; }

 private:
  enum class At { size, data, lineEnd, end };
  static constexpr qsizetype kLineHead = 256;

  qsizetype takeSizeLine(QByteArrayView bytes, qsizetype at) {
    for (; at < bytes.size(); ++at) {
      const char c = bytes[at];
      if (c == '\n' && afterReturn_) {
        if (line_.endsWith('\r')) line_.chop(1);
        startChunk();
        return at + 1;
      }
      afterReturn_ = c == '\r';
      if (line_.size() < kLineHead) line_.append(c);
    }
    return at;
  }
  void startChunk() {
    const QString piece = sizePiece(line_);
    const std::optional<qint64> size =
        piece.isEmpty() ? std::nullopt : hexadecimal(Format::trimBlanks(piece));
    line_.clear();
    afterReturn_ = false;
    if (!size || *size < 1) {
      at_ = At::end;
      return;
    }
    left_ = *size;
    at_ = At::data;
  }

  At at_ = At::size;
  QByteArray line_;
  bool afterReturn_ = false;
  qint64 left_ = 0;
  int lineEndSeen_ = 0;
};

// How much of a reply over the cap is read in all to skim it: a core that
// never stops sending holds a worker no longer.
constexpr qsizetype kMaxSkimmedBytes = 16 * CoreClient::kMaxReplyBytes;

// The rest of a reply over the cap, read without being kept: the skim takes
// from its body, a JSON object, the members that are neither arrays nor
// objects. Throws the too-large error of path, carrying those members when
// the body was a whole JSON object of a status-200 reply.
void skimRest(int fd, Clock::time_point deadline, const QString& path, QByteArray head) {
  const qsizetype headerEnd = headerEndIn(head);
  if (headerEnd < 0) throw CoreClient::tooLarge(path);
  const QByteArrayView header(head.constData(), headerEnd);
  if (statusOf(statusLine(header)) != 200) throw CoreClient::tooLarge(path);
  const bool chunked = isChunked(header);
  JsonSkim skim;
  ChunkedStream chunks;
  const auto take = [&](QByteArrayView bytes) {
    if (!chunked) {
      skim.feed(bytes);
      return;
    }
    chunks.feed(bytes, [&](QByteArrayView data) { skim.feed(data); });
  };
  take(QByteArrayView(head).sliced(headerEnd + 4));
  qsizetype read = head.size();
  head = QByteArray();
  char buffer[kReadChunk];
  while (!skim.ended() && !skim.failed() && !chunks.ended() && read <= kMaxSkimmedBytes) {
    const qsizetype count = readSome(fd, deadline, buffer);
    if (count == 0) break;
    read += count;
    take(QByteArrayView(buffer, count));
  }
  std::optional<QByteArray> members = skim.members();
  if (!members) throw CoreClient::tooLarge(path);
  throw CoreClient::TooLarge(path, std::move(*members));
}

// QDir::tempPath() resolves every link of the folder's path, a few system
// calls each time; the poll asks for the socket paths several times a second.
// The answer is kept for as long as TMPDIR holds the same value.
QString tempFolder() {
  static QMutex mutex;
  static std::optional<QByteArray> resolvedFor;
  static QString resolved;
  const QByteArray variable = qgetenv("TMPDIR");
  const QMutexLocker lock(&mutex);
  if (resolvedFor != variable) {
    resolved = QDir::tempPath();
    if (!resolved.endsWith(QLatin1Char('/'))) resolved += QLatin1Char('/');
    resolvedFor = variable;
  }
  return resolved;
}

}  // namespace

CoreClient::CoreClient(QString tenantID) : tenantID(std::move(tenantID)) {}

CoreClient::CoreClient(QString tenantID, QStringList socketPaths)
    : tenantID(std::move(tenantID)), socketPathsOverride_(std::move(socketPaths)) {}

QStringList CoreClient::socketPaths() const {
  if (socketPathsOverride_) return *socketPathsOverride_;
  const QString system =
      QStringLiteral("/var/run/") + kAppID + QLatin1Char('.') + tenantID + QStringLiteral(".sock");
  const QString name = kAppID + QLatin1Char('.') + tenantID + QLatin1Char('.') +
                       QString::number(static_cast<qulonglong>(::getuid())) +
                       QStringLiteral(".sock");
  return {system, tempFolder() + name};
}

QThreadPool& CoreClient::pool() {
  // Never destroyed: a worker may still wait on the core while the process ends.
  static QThreadPool* const workers = [] {
    auto* created = new QThreadPool;
    created->setMaxThreadCount(64);
    created->setExpiryTimeout(30'000);
    return created;
  }();
  return *workers;
}

CoreReply CoreClient::request(const QStringList& paths, const QString& method, const QString& path,
                              const std::optional<QByteArray>& body, int timeoutSeconds,
                              OverCap overCap) {
  // One deadline for the whole exchange: a core that trickles a byte now and
  // then must not hold a worker, or the main thread at quit, for longer.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  Attempt attempt;
  for (const QString& candidate : paths) {
    attempt = connectTo(candidate, deadline);
    if (attempt.fd >= 0 || attempt.timeUp) break;
  }
  if (attempt.fd < 0) throw CoreError::unreachable();
  const Socket socket(attempt.fd);

  if (!writeAll(socket.fd(), requestBytes(method, path, body), deadline)) {
    throw CoreError::unreachable();
  }
  return parse(readAll(socket.fd(), deadline, path, overCap));
}

QByteArray CoreClient::answerBytes(const QString& method, const QString& path,
                                   const std::optional<QByteArray>& body, OverCap overCap) const {
  CoreReply reply = request(socketPaths(), method, path, body, kCallTimeout, overCap);
  if (reply.status != 200) throw errorFor(reply);
  return std::move(reply.body);
}

CoreReply CoreClient::parse(const QByteArray& reply) {
  const qsizetype headerEnd = headerEndIn(reply);
  if (headerEnd < 0) throw CoreError::badResponse();

  const QByteArrayView header(reply.constData(), headerEnd);
  CoreReply result;
  result.status = statusOf(statusLine(header));
  const qsizetype bodyStart = headerEnd + 4;
  result.body = isChunked(header) ? dechunk(reply, bodyStart) : reply.mid(bodyStart);
  return result;
}

namespace {

// On a worker: the socket paths are built here, not on the caller's thread.
CoreReply rawExchange(const CoreClient& client, QString method, QString path,
                      std::optional<QByteArray> body) {
  return CoreClient::request(client.socketPaths(), method, path, body, CoreClient::kCallTimeout);
}

}  // namespace

QCoro::Task<CoreReply> CoreClient::raw(QString method, QString path,
                                       std::optional<QByteArray> body) const {
  co_return co_await onWorker(
      pool(), [client = *this, method = std::move(method), path = std::move(path),
               body = std::move(body)]() mutable {
        return rawExchange(client, std::move(method), std::move(path), std::move(body));
      });
}

CoreError CoreClient::errorFor(const CoreReply& reply) {
  const std::optional<Wire::ErrorBody> body = Wire::decodeErrorBody(reply.body);
  if (!body) return CoreError::failedWith(reply.status);
  return CoreError(
      body->kind.value_or(QString()),
      body->error ? L::translate(*body->error) : CoreError::failedWith(reply.status).message);
}

CoreError CoreClient::badAnswer(const QString& path) {
  return CoreError(QString(), QStringLiteral("bad answer from core (") + path + QLatin1Char(')'));
}

CoreError CoreClient::tooLarge(const QString& path) {
  return CoreError(QString::fromLatin1(kTooLarge), badAnswer(path).message);
}

CoreClient::TooLarge::TooLarge(const QString& path, QByteArray members)
    : CoreError(tooLarge(path)), members(std::move(members)) {}

std::optional<QByteArray> CoreClient::skimmedMembers(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const TooLarge& skimmed) {
    return skimmed.members;
  } catch (...) {
  }
  return std::nullopt;
}
