// The balance, transfer, withdrawal, invitation, daily-traffic and gift-card
// endpoints of CoreClient.
#include "core/CoreClient.h"

// The answer has the same type as that of placeOrder, so a top-up also comes back with an optional
// trade_no.
QCoro::Task<OrderResult> CoreClient::deposit(qint64 cents) const {
  return send<OrderResult>(QString("POST"), QString("/v1/shop/deposit"),
                           QVariantMap{{QString("amount"), cents}});
}

QCoro::Task<> CoreClient::transfer(qint64 cents) const {
  return discard(send<std::optional<ShopOK>>(QString("POST"), QString("/v1/invite/transfer"),
                                             QVariantMap{{QString("amount"), cents}}));
}

// Only the method and the account are sent; the request names no amount.
QCoro::Task<> CoreClient::withdraw(QString method, QString account) const {
  return discard(send<std::optional<ShopOK>>(
      QString("POST"), QString("/v1/invite/withdraw"),
      QVariantMap{{QString("method"), method}, {QString("account"), account}}));
}

// Sends the same body as giftRedeem to another path and returns a preview, whose can_redeem and
// reason may be absent.
QCoro::Task<GiftPreview> CoreClient::giftCheck(QString code) const {
  return send<GiftPreview>(QString("POST"), QString("/v1/gift/check"),
                           QVariantMap{{QString("code"), code}});
}

QCoro::Task<GiftResult> CoreClient::giftRedeem(QString code) const {
  return send<GiftResult>(QString("POST"), QString("/v1/gift/redeem"),
                          QVariantMap{{QString("code"), code}});
}

CachedRead<InviteInfo> CoreClient::invite() {
  return CachedRead<InviteInfo>(QString("/v1/invite"));
}

CachedRead<QList<DayTraffic>> CoreClient::trafficLog() {
  return CachedRead<QList<DayTraffic>>(QString("/v1/traffic-log"));
}

// Sends no body and hands back no code. The new one has to be looked up by reading invite() again.
QCoro::Task<> CoreClient::createInviteCode() const {
  return discard(send<std::optional<ShopOK>>(QString("POST"), QString("/v1/invite/code")));
}
