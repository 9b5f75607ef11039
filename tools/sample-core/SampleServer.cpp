#include "SampleServer.h"

#include "SampleCore.h"
#include "support/StandInCore.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

SampleServer::SampleServer(SampleCore& core, QString path) : core_(core), path_(std::move(path)) {
  current_ = start();
  link(current_->socketPath());
}

SampleServer::~SampleServer() {
  // Only our own link goes; a path someone else has taken over stays.
  const QByteArray path = QFile::encodeName(path_);
  char target[4096] = {};
  const ssize_t size = ::readlink(path.constData(), target, sizeof target - 1);
  if (size > 0 && current_ &&
      QFile::decodeName(QByteArray(target, size)) == current_->socketPath()) {
    ::unlink(path.constData());
  }
}

std::unique_ptr<StandInCore> SampleServer::start() {
  auto server = std::make_unique<StandInCore>();
  server->setHandler([this](const RecordedRequest& request) {
    const SampleReply answer = core_.handle(request.method, request.target, request.body);
    ScriptedReply reply = ScriptedReply::json(answer.body, answer.status);
    reply.delay = std::chrono::milliseconds(answer.delayMs);
    return reply;
  });
  return server;
}

void SampleServer::link(const QString& target) {
  // A link beside the path, renamed over it: the path always leads somewhere.
  const QByteArray path = QFile::encodeName(path_);
  const QByteArray fresh = path + ".new";
  ::unlink(fresh.constData());
  if (::symlink(QFile::encodeName(target).constData(), fresh.constData()) != 0 ||
      ::rename(fresh.constData(), path.constData()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(fresh.constData());
    throw std::runtime_error("cannot link " + path_.toStdString() + ": " + reason);
  }
}

void SampleServer::maintain() {
  const auto now = std::chrono::steady_clock::now();
  if (retiring_ && now - retiredAt_ >= kGrace) retiring_.reset();
  if (retiring_ || current_->connections() < kRotateAfter) return;
  std::unique_ptr<StandInCore> next = start();
  link(next->socketPath());
  retiring_ = std::move(current_);
  current_ = std::move(next);
  retiredAt_ = now;
}
