#pragma once

#include "model/ModelFixture.h"
#include "model/Tasks.h"
#include "wallet/WalletFeature.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <memory>

namespace wallet_test {

inline QString u(const char* text) {
  return QString::fromUtf8(text);
}

// The shop's slots as small stand-ins that record how they were called.
struct ShopCalls {
  struct Cashier {
    QString tradeNo;
    bool autoPay = true;
    qint64 method = 0;
  };
  QList<Cashier> cashiers;
  int afterPlanChange = 0;
  int renew = 0;
  int resetTraffic = 0;
  QList<bool> refreshPendingOrder;
  bool canResetTraffic = false;
  std::optional<Order> pending;
};

// A signed-in model on a virtual clock over the stand-in core, with the
// shop's slots filled by recording stand-ins.
class WalletTest : public ModelTest {
 protected:
  void SetUp() override {
    routes.json("GET /v1/account", R"({"email":"u@example.com","state":"ok","balance":1200,"commission":500})");
    WalletFeature::install(*model);
    Features& f = model->features;
    ShopCalls* calls = &shop;
    f.cashierPage = [calls](const QString& tradeNo, bool autoPay, qint64 method) -> Features::View {
      calls->cashiers.append({tradeNo, autoPay, method});
      return [] { return new QWidget; };
    };
    f.afterPlanChange = [calls] { ++calls->afterPlanChange; };
    f.renew = [calls] { ++calls->renew; };
    f.resetTraffic = [calls] { ++calls->resetTraffic; };
    f.canResetTraffic = [calls] { return calls->canResetTraffic; };
    f.refreshPendingOrder = [calls](bool force) { calls->refreshPendingOrder.append(force); };
    f.pendingOrder = [calls] { return calls->pending; };
    startSignedIn();
  }

  // The JSON body of the last request to target.
  QJsonObject lastBody(const QString& target) const {
    QJsonObject body;
    for (const RecordedRequest& request : recorded()) {
      if (request.target == target) body = QJsonDocument::fromJson(request.body).object();
    }
    return body;
  }

  // Builds the open dialog as the dialog host does; the test owns it.
  template <class T>
  T* buildDialog() {
    if (!model->dialog()) {
      ADD_FAILURE() << "no dialog open";
      return nullptr;
    }
    dialog_.reset(model->dialog()->view());
    T* built = dynamic_cast<T*>(dialog_.get());
    if (!built) ADD_FAILURE() << "another dialog is open";
    return built;
  }

  // Builds the top sub-page as the window does; the test owns it.
  QWidget* buildTop() {
    if (model->stack().isEmpty()) return nullptr;
    top_.reset(model->stack().last().view());
    return top_.get();
  }

  void TearDown() override {
    dialog_.reset();
    top_.reset();
  }

  ShopCalls shop;
  std::unique_ptr<QWidget> dialog_;
  std::unique_ptr<QWidget> top_;
};

}  // namespace wallet_test
