#include "SampleServer.h"

#include "SampleCore.h"
#include "harness/StandInCore.h"

SampleServer::SampleServer(SampleCore& core, const QString& path)
    : server_(std::make_unique<StandInCore>(StandInCore::Options{path, false})) {
  // The handler holds the core by reference, so the core must outlive this server.
  server_->setHandler([&core](const RecordedRequest& request) {
    const SampleReply answer =
        core.handle(request.method, request.target, request.body,
                    request.header("Content-Language").value_or(QByteArray()));
    ScriptedReply reply = ScriptedReply::json(answer.body, answer.status);
    reply.delay = std::chrono::milliseconds(answer.delayMs);
    return reply;
  });
}

SampleServer::~SampleServer() = default;
