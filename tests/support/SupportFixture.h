#pragma once

#include "base/Printers.h"
#include "harness/WaitUntil.h"
#include "model/ModelFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <memory>

namespace support_test {

inline QString u(const char* text) {
  return QString::fromUtf8(text);
}

// A signed-in model on the stand-in core and a virtual clock, with the
// answers the support pages ask for.
class SupportTest : public ModelTest {
 protected:
  void SetUp() override {
    routes.json("GET /v1/tickets?cached=1", "null");
    routes.json("GET /v1/tickets", "[]");
    routes.json("GET /v1/notices?cached=1", "null");
    routes.json("GET /v1/notices", "[]");
    routes.json("POST /v1/tickets/close", "{}");
    routes.json("POST /v1/tickets/create", "{}");
    routes.json("POST /v1/tickets/reply", "{}");
    startSignedIn();
  }

  // The JSON body of the last request to "METHOD /target".
  QJsonObject lastBody(const QString& request) const {
    const QList<RecordedRequest> all = recorded();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (it->method + QLatin1Char(' ') + it->target == request)
        return QJsonDocument::fromJson(it->body).object();
    }
    ADD_FAILURE() << "no request " << request.toStdString();
    return {};
  }

  // Builds the open dialog as the dialog host would; the test owns it.
  template <class T>
  T* buildDialog() {
    if (!model->dialog()) {
      ADD_FAILURE() << "no dialog is open";
      return nullptr;
    }
    QWidget* view = model->dialog()->view();
    dialogs_.emplace_back(view);
    auto* typed = qobject_cast<T*>(view);
    EXPECT_NE(typed, nullptr) << "the open dialog is another one";
    return typed;
  }

  void TearDown() override { dialogs_.clear(); }

  std::vector<std::unique_ptr<QWidget>> dialogs_;
};

}  // namespace support_test
