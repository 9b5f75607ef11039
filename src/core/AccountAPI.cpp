// The account endpoints of CoreClient.
#include "core/CoreClient.h"

QCoro::Task<> CoreClient::login(QString email, QString password) const {
  return discard(send<std::optional<Ignored>>(
      QString("POST"), QString("/v1/login"),
      QVariantMap{{QString("email"), email}, {QString("password"), password}}));
}

QCoro::Task<> CoreClient::sendEmailCode(QString email) const {
  return discard(send<std::optional<Ignored>>(QString("POST"), QString("/v1/email-code"),
                                              QVariantMap{{QString("email"), email}}));
}

QCoro::Task<> CoreClient::resetPassword(QString email, QString code, QString password) const {
  return discard(send<std::optional<Ignored>>(QString("POST"), QString("/v1/password/reset"),
                                              QVariantMap{{QString("email"), email},
                                                          {QString("email_code"), code},
                                                          {QString("password"), password}}));
}

QCoro::Task<> CoreClient::changePassword(QString old, QString password) const {
  return discard(send<std::optional<ShopOK>>(
      QString("POST"), QString("/v1/password/change"),
      QVariantMap{{QString("old"), old}, {QString("password"), password}}));
}
