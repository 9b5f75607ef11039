// The plan, coupon, order, checkout and payment endpoints of CoreClient.
#include "core/CoreClient.h"

namespace {

// Decides which code points encodeTradeNo leaves unescaped. Letters, marks and numbers of any
// script stay, while all else is escaped, even "-", "_", "." and "~", so "A-1" becomes "A%2D1".
bool keptInQuery(char32_t codePoint) {
  switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Walks the UTF-16 text one code point at a time: a code point that keptInQuery accepts is copied,
// and any other is written as "%XX" for each byte of its UTF-8 form. Empty text gives empty text.
QString CoreClient::encodeTradeNo(const QString& tradeNo) {
  static const char kHex[] = "0123456789ABCDEF";
  QString encoded;
  for (qsizetype i = 0; i < tradeNo.size(); ++i) {
    // A lone surrogate cannot be sent as UTF-8: it goes as U+FFFD.
    char32_t codePoint = QChar::ReplacementCharacter;
    const QChar unit = tradeNo.at(i);
    if (!unit.isSurrogate()) {
      codePoint = unit.unicode();
    } else if (unit.isHighSurrogate() && i + 1 < tradeNo.size() &&
               tradeNo.at(i + 1).isLowSurrogate()) {
      codePoint = QChar::surrogateToUcs4(unit, tradeNo.at(i + 1));
      // The pair took two units. Without this step the low half would come round again as a lone
      // surrogate and add a U+FFFD.
      ++i;
    }
    if (keptInQuery(codePoint)) {
      encoded += QString::fromUcs4(&codePoint, 1);
      continue;
    }
    for (const char byte : QString::fromUcs4(&codePoint, 1).toUtf8()) {
      // A plain char may be signed, and a byte such as 0xE2 would then be negative and index
      // outside kHex. Unsigned, it splits into 14 and 2, giving "%E2".
      const auto value = static_cast<unsigned char>(byte);
      encoded += QLatin1Char('%');
      encoded += QLatin1Char(kHex[value >> 4]);
      encoded += QLatin1Char(kHex[value & 0xF]);
    }
  }
  return encoded;
}

// Encoding keeps the number inside its parameter: the "&" of "A&b" goes out as "%26" and cannot
// start a second one.
QString CoreClient::orderDetailPath(const QString& tradeNo) {
  return QString("/v1/orders/detail?trade_no=") + encodeTradeNo(tradeNo);
}

QString CoreClient::orderStatusPath(const QString& tradeNo) {
  return QString("/v1/orders/status?trade_no=") + encodeTradeNo(tradeNo);
}

QCoro::Task<Order> CoreClient::order(QString tradeNo) const {
  return send<Order>(QString("GET"), orderDetailPath(tradeNo));
}

QCoro::Task<OrderStatus> CoreClient::orderStatus(QString tradeNo) const {
  return send<OrderStatus>(QString("GET"), orderStatusPath(tradeNo));
}

QCoro::Task<CheckoutResult> CoreClient::checkout(QString tradeNo, qint64 method) const {
  return send<CheckoutResult>(
      QString("POST"), QString("/v1/orders/checkout"),
      QVariantMap{{QString("trade_no"), tradeNo}, {QString("method"), method}});
}

// The answer is dropped once it has been read, so the caller learns that the call finished but
// gets no new order state; orderStatus reads that.
QCoro::Task<> CoreClient::cancelOrder(QString tradeNo) const {
  return discard(send<std::optional<ShopOK>>(QString("POST"), QString("/v1/orders/cancel"),
                                             QVariantMap{{QString("trade_no"), tradeNo}}));
}

QCoro::Task<Coupon> CoreClient::checkCoupon(QString code, qint64 planID) const {
  return send<Coupon>(QString("POST"), QString("/v1/shop/coupon"),
                      QVariantMap{{QString("code"), code}, {QString("plan_id"), planID}});
}

QCoro::Task<OrderResult> CoreClient::placeOrder(qint64 planID, QString period,
                                                std::optional<QString> coupon) const {
  // No coupon is the empty text, never null or absent.
  return send<OrderResult>(QString("POST"), QString("/v1/shop/order"),
                           QVariantMap{{QString("plan_id"), planID},
                                       {QString("period"), period},
                                       {QString("coupon"), coupon.value_or(QString())}});
}

// Nothing is passed to send here, unlike in order(): the caller receives a CachedRead made for
// this path and list type.
CachedRead<QList<StorePlan>> CoreClient::plans() {
  return CachedRead<QList<StorePlan>>(QString("/v1/shop/plans"));
}

CachedRead<QList<PayMethod>> CoreClient::payMethods() {
  return CachedRead<QList<PayMethod>>(QString("/v1/shop/payment-methods"));
}

CachedRead<QList<Order>> CoreClient::orders() {
  return CachedRead<QList<Order>>(QString("/v1/orders"));
}
