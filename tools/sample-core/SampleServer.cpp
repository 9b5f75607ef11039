#include "SampleServer.h"

#include "SampleCore.h"
#include "harness/StandInCore.h"

#include <QTime>

#include <cstdio>
#include <mutex>

namespace {

// One line per request; the server's threads take turns.
void logRequest(const RecordedRequest& request) {
  static std::mutex mutex;
  const QByteArray line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8() +
                          ' ' + request.method.toUtf8() + ' ' + request.target.toUtf8() + '\n';
  const std::lock_guard lock(mutex);
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
  std::fflush(stderr);
}

}  // namespace

SampleServer::SampleServer(SampleCore& core, const QString& path, bool logRequests)
    : server_(std::make_unique<StandInCore>(StandInCore::Options{path, false})) {
  server_->setHandler([&core, logRequests](const RecordedRequest& request) {
    if (logRequests) logRequest(request);
    const SampleReply answer =
        core.handle(request.method, request.target, request.body,
                    request.header("Content-Language").value_or(QByteArray()));
    ScriptedReply reply = ScriptedReply::json(answer.body, answer.status);
    reply.delay = std::chrono::milliseconds(answer.delayMs);
    return reply;
  });
}

SampleServer::~SampleServer() = default;
