#pragma once

#include "base/L.h"
#include "core/AnswerTypes.h"
#include "model/ModelFixture.h"
#include "shell/RootView.h"
#include "shop/ShopFeature.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <memory>

namespace shop_test {

using namespace Qt::Literals::StringLiterals;

// Two plans: a basic one, and the user's current "Pro" plan with its reset
// price listed first, renewable, reset monthly.
inline const QByteArray kPlans =
    R"([{"id":1,"name":"<b>Basic</b>","features":["100 GB"],)"
    R"("periods":[{"key":"month_price","label":"月付","amount":1500},{"key":"reset_price","amount":800}]},)"
    R"({"id":2,"name":"Pro","current":true,"renew":true,"reset_method":1,)"
    R"("periods":[{"key":"reset_price","amount":1200},{"key":"month_price","label":"月付","amount":2500},)"
    R"({"key":"year_price","label":"年付","amount":24000}]}])";

inline const QByteArray kMethods =
    R"([{"id":7,"name":"Alipay"},{"id":9,"name":"Card","fee_percent":2.5}])";

inline const QByteArray kNodes = R"({"nodes":[{"tag":"a"}],"selected":"","mode":"rule"})";

// An order as the core sends it.
inline QByteArray order(const QString& tradeNo, const QString& extra = {}) {
  QByteArray text = R"({"trade_no":")" + tradeNo.toUtf8() +
                    R"(","plan_name":"Pro","period":"month_price",)"
                    R"("period_label":"月付","total":2500,"created_at":1700000000)";
  if (!extra.isEmpty()) text += ',' + extra.toUtf8();
  return text + '}';
}

// A signed-in model with the shop installed on the stand-in core; the shop's
// lists answer with no stored copy, the two plans, two payment methods and
// no orders. Texts are checked in the language they are written in.
class ShopTest : public ModelTest {
 protected:
  ShopTest() {
    defaults_->set(QStringLiteral("language"), QStringLiteral("zh"));
    L::apply(QStringLiteral("zh"));
    ShopFeature::install(*model);
    model->openExternally = [this](const QUrl& url) {
      opened.append(url.toString());
      return browserOpens;
    };
    routes.json("GET /v1/account",
                R"({"email":"u@example.com","state":"ok","has_plan":true,)"
                R"("plan_name":"<i>Pro</i>","balance":0,"used":10,"total":100})");
    routes.json("GET /v1/shop/plans?cached=1", "null");
    routes.json("GET /v1/shop/plans", kPlans);
    routes.json("GET /v1/shop/payment-methods?cached=1", "null");
    routes.json("GET /v1/shop/payment-methods", kMethods);
    routes.json("GET /v1/orders?cached=1", "null");
    routes.json("GET /v1/orders", "[]");
    routes.json("POST /v1/nodes/update", kNodes);
  }

  // Lets the model come to rest and the views that were replaced go away.
  void rest() {
    settleAroundHeld();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settleAroundHeld();
  }

  // Lets `steps` times `ms` of virtual time pass as over a sleeping machine:
  // every wait due meanwhile ends, and the 1 s poll runs once a step, not
  // once a second (half an hour would be some 3,600 exchanges otherwise).
  void sleepThrough(qint64 ms, int steps) {
    for (int i = 0; i < steps; ++i) {
      clock.sleepThrough(ms);
      rest();
    }
  }

  void step(qint64 ms) {
    clock.advance(ms);
    rest();
  }

  // The JSON body of the last request to target.
  QJsonObject lastBody(const QString& target) const {
    QJsonObject body;
    for (const RecordedRequest& request : core_.requests()) {
      if (request.target == target) body = QJsonDocument::fromJson(request.body).object();
    }
    return body;
  }

  // The view of the top sub-page, built as the main view builds it.
  template <class T>
  std::unique_ptr<T> buildTop() {
    if (model->stack().isEmpty()) return nullptr;
    QWidget* view = model->stack().last().view();
    auto* typed = qobject_cast<T*>(view);
    if (!typed) delete view;
    return std::unique_ptr<T>(typed);
  }

  // The dialog's view, built as the dialog host builds it.
  template <class T>
  std::unique_ptr<T> buildDialog() {
    if (!model->dialog()) return nullptr;
    QWidget* view = model->dialog()->view();
    auto* typed = qobject_cast<T*>(view);
    if (!typed) delete view;
    return std::unique_ptr<T>(typed);
  }

  // The page-cache "orders" list as the core would have sent it.
  void cacheOrders(const QByteArray& json, std::optional<qint64> at = std::nullopt) {
    const auto list = Wire::decodeAnswer<std::optional<QList<Order>>>(json);
    ASSERT_TRUE(list && *list);
    model->setMemo(QStringLiteral("orders"), **list, at);
  }

  QStringList opened;  // links handed to the browser
  bool browserOpens = true;
};

}  // namespace shop_test
