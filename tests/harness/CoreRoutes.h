#pragma once

#include "core/CoreClient.h"
#include "harness/CoreIdle.h"
#include "harness/StandInCore.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

// Brings the model to rest, failing the test when it does not get there.
inline void settle() {
  if (!waitForCoreIdle(15000)) ADD_FAILURE() << "the model did not come to rest";
}

// Answers of the stand-in core by "METHOD /path?query"; unknown requests get a
// 404 error object. Routes can change while the model runs.
class Routes {
 public:
  void set(const QString& request, ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    routes_.insert(request, std::move(reply));
  }
  void json(const QString& request, const QByteArray& body, int status = 200) {
    set(request, ScriptedReply::json(body, status));
  }
  // A refusal: the core's error object with a message and a kind.
  void error(const QString& request, const QString& message, const QString& kind,
             int status = 400) {
    QJsonObject object{{QStringLiteral("error"), message}, {QStringLiteral("kind"), kind}};
    json(request, QJsonDocument(object).toJson(QJsonDocument::Compact), status);
  }
  // The answers of a core at rest: stopped, no update, a plain account and
  // one node list. The hello answer (signed in or not) and the node list
  // are the fixture's; a test changes any route afterwards.
  void restingCore(const QByteArray& hello, const QByteArray& nodes) {
    json("GET /v1/hello", hello);
    json("GET /v1/info", "{}");
    set("GET /v1/logo", ScriptedReply::json("", 404));
    json("GET /v1/status", R"({"state":"stopped"})");
    json("GET /v1/traffic", R"({"up":0,"down":0})");
    json("GET /v1/nodes", nodes);
    json("GET /v1/account?cached=1", "null");
    json("GET /v1/account", R"({"email":"u@example.com","state":"ok"})");
    json("POST /v1/latency", "null");
    json("GET /v1/update?refresh=1", R"({"available":false})");
    json("GET /v1/update", R"({"available":false})");
  }
  ScriptedReply answer(const RecordedRequest& request) {
    std::lock_guard lock(mutex_);
    const auto it = routes_.constFind(request.method + QLatin1Char(' ') + request.target);
    if (it != routes_.constEnd()) return *it;
    return ScriptedReply::json(R"({"error":"no such route"})", 404);
  }

 private:
  std::mutex mutex_;
  QHash<QString, ScriptedReply> routes_;
};
