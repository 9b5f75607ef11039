#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// How the stand-in core answers one request.
struct ScriptedReply {
  enum class Ending {
    reply,              // send the reply, then close
    closeWithoutReply,  // close at once, nothing sent
    neverAnswer,        // keep the connection open and silent until the core stops
  };

  int status = 200;
  QByteArray body = "{}";
  QList<QByteArray> extraHeaders;  // whole lines without CR LF
  bool chunked = false;            // send the body in chunks of chunkSize
  int chunkSize = 7;
  std::optional<QByteArray> raw;         // sent exactly as given instead of status and body
  std::chrono::milliseconds delay{0};    // wait before answering
  std::chrono::milliseconds trickle{0};  // wait between single bytes of the reply
  std::optional<qsizetype> cutAfter;     // close after this many bytes of the reply
  bool hold = false;                     // answer only after StandInCore::releaseHeld()
  Ending ending = Ending::reply;

  static ScriptedReply json(QByteArray body, int status = 200);
  static ScriptedReply bytes(QByteArray raw);
};

// A request as the stand-in received it.
struct RecordedRequest {
  QByteArray raw;  // everything, header and body
  QString method;
  QString target;                 // path with query
  QList<QByteArray> headerLines;  // in order, without the request line
  QByteArray body;

  // The value of the first header with this name (case-insensitive).
  std::optional<QByteArray> header(const QByteArray& name) const;
};

// A scripted core listening on a Unix socket in a temporary folder, served
// from its own threads. Replies are taken from the script in order; when it
// is empty, the handler decides, else a 200 with "{}".
class StandInCore {
 public:
  struct Options {
    QString socketPath;           // empty: a socket in a temporary folder of its own
    bool recordRequests = true;   // off for a long-running core: the record grows
  };

  StandInCore();
  explicit StandInCore(Options options);
  ~StandInCore();
  StandInCore(const StandInCore&) = delete;
  StandInCore& operator=(const StandInCore&) = delete;

  QString socketPath() const { return socketPath_; }
  // The paths to give CoreClient: a missing one first, then this core, so
  // the client's walk over its paths is exercised as well.
  QStringList clientPaths() const;
  QString folder() const { return dir_.path(); }

  void script(ScriptedReply reply);
  void setHandler(std::function<ScriptedReply(const RecordedRequest&)> handler);

  QList<RecordedRequest> requests() const;
  RecordedRequest lastRequest() const;
  int connections() const { return connections_.load(); }
  // Connections held open right now: silent ones (Ending::neverAnswer) and
  // replies waiting for their release (hold).
  int heldConnections() const { return held_.load(); }
  // Hangs up every silent connection and sends every held reply so far;
  // later ones are held again.
  void releaseHeld() { ++releases_; }
  // The CPU time its threads have spent, in seconds: the acceptor's, and
  // that of every connection served to its end (one still being served
  // counts once it ends). A benchmark in the same process takes it from the
  // process's own to tell what the client spent.
  double cpuSeconds() const;

 private:
  void acceptLoop();
  void serve(int fd);
  ScriptedReply nextReply(const RecordedRequest& request);
  bool pause(std::chrono::milliseconds duration) const;  // false when stopping
  // Waits for releaseHeld() (true), the client hanging up or the core stopping.
  bool holdOpen(int fd);

  QTemporaryDir dir_;
  QString socketPath_;
  bool ownsPath_ = false;
  bool recordRequests_ = true;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> held_{0};
  std::atomic<quint64> releases_{0};
  std::atomic<qint64> servedNs_{0};  // CPU time of the finished connections' threads
  std::thread acceptor_;
  std::optional<clockid_t> acceptorClock_;

  mutable std::mutex mutex_;
  std::deque<ScriptedReply> script_;
  std::function<ScriptedReply(const RecordedRequest&)> handler_;
  QList<RecordedRequest> requests_;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;  // finished ones are joined as new connections come
};
