/*
 * Runs a small HTTP/1.1 server on a Unix socket whose answers a test decides beforehand. One
 * thread accepts connections and gives each a worker thread, which reads a single request, picks a
 * reply, plays out its hold, delay, cut or trickle, and closes the connection. The script, the
 * handler, the request record and the worker list are shared under one mutex; the counters and the
 * stop flag are atomics. Timed waits and waits for input also watch a wake pipe, so destruction
 * cuts them short.
 */
#include "harness/StandInCore.h"

#include <QFile>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// A CPU-time clock's reading in nanoseconds.
qint64 threadNs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A send may take only part of the buffer, so the loop goes on from where the last one stopped.
// MSG_NOSIGNAL turns writing to a client that hung up into an error, where SIGPIPE would end the
// test process; the rest of the reply is then dropped.
void sendAll(int fd, const char* data, qsizetype size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    data += sent;
    size -= sent;
  }
}

QByteArray replyBytes(const ScriptedReply& reply) {
  // Raw bytes win: status, headers, body and chunking are ignored.
  if (reply.raw) return *reply.raw;
  QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
  out += "Content-Type: application/json\r\n";
  for (const QByteArray& line : reply.extraHeaders) out += line + "\r\n";
  if (reply.chunked) {
    out += "Transfer-Encoding: chunked\r\n\r\n";
    // chunkSize must be above zero, or the loop never advances. A 10-byte body at the default 7
    // goes out as chunks of 7 and 3 bytes, their sizes in hex, before the zero chunk that ends it.
    for (qsizetype at = 0; at < reply.body.size(); at += reply.chunkSize) {
      const QByteArray chunk = reply.body.mid(at, reply.chunkSize);
      out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    out += "0\r\n\r\n";
  } else {
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    out += reply.body;
  }
  return out;
}

// Gives nothing until the blank line after the header has arrived, so serve() can call it again
// after each read. The body may still be incomplete.
std::optional<RecordedRequest> parseRequest(const QByteArray& raw) {
  const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
  if (headerEnd < 0) return std::nullopt;
  RecordedRequest request;
  request.raw = raw;
  const QList<QByteArray> lines = raw.left(headerEnd).split('\n');
  const QList<QByteArray> words = lines.first().trimmed().split(' ');
  request.method = QString::fromUtf8(words.value(0));
  request.target = QString::fromUtf8(words.value(1));
  for (qsizetype i = 1; i < lines.size(); ++i) request.headerLines.append(lines.at(i).trimmed());
  request.body = raw.mid(headerEnd + 4);
  return request;
}

// A missing or unreadable length counts as 0: the request is then complete at the end of its
// header.
qsizetype contentLength(const RecordedRequest& request) {
  const std::optional<QByteArray> value = request.header("Content-Length");
  return value ? value->trimmed().toLongLong() : 0;
}

}  // namespace

ScriptedReply ScriptedReply::json(QByteArray body, int status) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

ScriptedReply ScriptedReply::bytes(QByteArray raw) {
  ScriptedReply reply;
  reply.raw = std::move(raw);
  return reply;
}

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const {
  // With the colon included, "Content" does not match "Content-Length". Lowering the case keeps
  // the length, so the offset also fits the original line.
  const QByteArray wanted = name.toLower() + ':';
  for (const QByteArray& line : headerLines) {
    if (line.toLower().startsWith(wanted)) return line.mid(wanted.size()).trimmed();
  }
  return std::nullopt;
}

StandInCore::StandInCore() : StandInCore(Options{}) {}

StandInCore::StandInCore(Options options) : recordRequests_(options.recordRequests) {
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
  ownsPath_ = !options.socketPath.isEmpty();
  socketPath_ = ownsPath_ ? options.socketPath : dir_.filePath(QStringLiteral("core.sock"));
  const QByteArray path = socketPath_.toUtf8();
  sockaddr_un address{};
  // A path that fills sun_path exactly is refused too: the zeroed address must keep one byte for
  // the terminating zero.
  if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
    throw std::runtime_error("socket path too long");
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));

  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    throw std::runtime_error("stand-in core cannot listen");
  }
  acceptor_ = std::thread([this] { acceptLoop(); });
  clockid_t clock = 0;
  if (pthread_getcpuclockid(acceptor_.native_handle(), &clock) == 0) acceptorClock_ = clock;
}

StandInCore::~StandInCore() {
  // The flag is set before the byte is written, so a woken thread finds it set. Nobody reads the
  // byte, which keeps the pipe readable and wakes later polls as well.
  stopping_ = true;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = ::write(wake_[1], &byte, 1);
  // The acceptor goes first; after that no new worker can appear.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<Worker> workers;
  {
    const std::lock_guard lock(mutex_);
    // Taken out under the lock but joined without it, because a worker may still need the mutex in
    // nextReply() to finish.
    workers.swap(workers_);
  }
  for (Worker& worker : workers) worker.thread.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
  if (ownsPath_) ::unlink(QFile::encodeName(socketPath_).constData());
}

double StandInCore::cpuSeconds() const {
  // The acceptor runs until the destructor: its clock is there to read.
  const qint64 acceptor = acceptorClock_ ? threadNs(*acceptorClock_) : 0;
  return static_cast<double>(servedNs_.load() + acceptor) / 1e9;
}

QStringList StandInCore::clientPaths() const {
  return {dir_.filePath(QStringLiteral("missing.sock")), socketPath_};
}

void StandInCore::script(ScriptedReply reply) {
  const std::lock_guard lock(mutex_);
  script_.push_back(std::move(reply));
}

void StandInCore::setHandler(std::function<ScriptedReply(const RecordedRequest&)> handler) {
  const std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

QList<RecordedRequest> StandInCore::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

RecordedRequest StandInCore::lastRequest() const {
  const std::lock_guard lock(mutex_);
  return requests_.isEmpty() ? RecordedRequest{} : requests_.last();
}

// Sleeps by polling the wake pipe, so a stop ends the sleep at once.
bool StandInCore::pause(std::chrono::milliseconds duration) const {
  if (duration <= 0ms) return !stopping_;
  pollfd entry{wake_[0], POLLIN, 0};
  ::poll(&entry, 1, static_cast<int>(duration.count()));
  return !stopping_;
}

bool StandInCore::holdOpen(int fd) {
  // Only a release after this point counts, since the counter is compared with its value on entry.
  const quint64 release = releases_.load();
  ++held_;
  bool released = false;
  while (pause(10ms)) {
    if (releases_.load() != release) {
      released = true;
      break;
    }
    char byte;
    pollfd entry{fd, POLLIN, 0};
    // A readable socket that yields 0 bytes means the client hung up. Peeking leaves any real data
    // in place.
    if (::poll(&entry, 1, 0) > 0 && ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0) break;
  }
  --held_;
  return released;
}

void StandInCore::acceptLoop() {
  while (!stopping_) {
    pollfd entries[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(entries, 2, -1) < 0 && errno != EINTR) return;
    if (stopping_) return;
    if (!(entries[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    const std::lock_guard lock(mutex_);
    // Joining under the mutex cannot deadlock: a worker sets done as its last step, when it no
    // longer needs the lock.
    std::erase_if(workers_, [](Worker& worker) {
      if (!worker.done->load()) return false;
      worker.thread.join();
      return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([this, fd, done] {
                          serve(fd);
                          ::close(fd);
                          servedNs_ += threadNs(CLOCK_THREAD_CPUTIME_ID);
                          done->store(true);
                        }),
                        done});
  }
}

// The handler runs with the mutex held, so it must not call script(), requests() or another
// locking method of this class. Handlers of parallel connections run one at a time.
ScriptedReply StandInCore::nextReply(const RecordedRequest& request) {
  const std::lock_guard lock(mutex_);
  if (recordRequests_) requests_.append(request);
  if (!script_.empty()) {
    const ScriptedReply reply = script_.front();
    script_.pop_front();
    return reply;
  }
  if (handler_) return handler_(request);
  return ScriptedReply{};
}

void StandInCore::serve(int fd) {
  // Read the request: the header, then as many body bytes as it announces.
  QByteArray raw;
  std::optional<RecordedRequest> request;
  char buffer[4096];
  for (;;) {
    request = parseRequest(raw);
    if (request && request->body.size() >= contentLength(*request)) break;
    pollfd entries[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // A client that sends nothing for ten seconds is dropped without an answer.
    if (::poll(entries, 2, 10'000) <= 0 || stopping_) return;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    raw.append(buffer, got);
  }

  const ScriptedReply reply = nextReply(*request);
  // The hold comes before the delay, so the delay counts from the release.
  if (reply.hold && !holdOpen(fd)) return;
  if (!pause(reply.delay)) return;
  switch (reply.ending) {
    case ScriptedReply::Ending::closeWithoutReply:
      return;
    case ScriptedReply::Ending::neverAnswer:
      // releaseHeld() ends this wait too, and the connection closes with nothing sent.
      holdOpen(fd);
      return;
    case ScriptedReply::Ending::reply:
      break;
  }
  QByteArray bytes = replyBytes(reply);
  // The cut counts from the status line on, while Content-Length still announces the whole body.
  if (reply.cutAfter) bytes.truncate(*reply.cutAfter);
  if (reply.trickle <= 0ms) {
    sendAll(fd, bytes.constData(), bytes.size());
    return;
  }
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    sendAll(fd, bytes.constData() + i, 1);
    if (!pause(reply.trickle)) return;
  }
}
