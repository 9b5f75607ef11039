// The account endpoints of CoreClient.
#include "core/CoreClient.h"

// Not a coroutine itself: it copies the texts into the map, starts send and returns the task that
// discard makes of it, so nothing here refers to a parameter after the return. The answer type has
// to stand in YARVO_CORE_ANSWER_TYPES, since decodeAnswer is instantiated from that list.
QCoro::Task<> CoreClient::login(QString email, QString password) const {
  return discard(send<std::optional<Ignored>>(
      QString("POST"), QString("/v1/login"),
      QVariantMap{{QString("email"), email}, {QString("password"), password}}));
}

QCoro::Task<> CoreClient::sendEmailCode(QString email) const {
  return discard(send<std::optional<Ignored>>(QString("POST"), QString("/v1/email-code"),
                                              QVariantMap{{QString("email"), email}}));
}

// The code goes out under the key "email_code", the same key registerAccount uses, not under the
// parameter's name.
QCoro::Task<> CoreClient::resetPassword(QString email, QString code, QString password) const {
  return discard(send<std::optional<Ignored>>(QString("POST"), QString("/v1/password/reset"),
                                              QVariantMap{{QString("email"), email},
                                                          {QString("email_code"), code},
                                                          {QString("password"), password}}));
}

// The body holds only the two passwords and names no account, unlike resetPassword, which sends
// the email.
QCoro::Task<> CoreClient::changePassword(QString old, QString password) const {
  return discard(send<std::optional<ShopOK>>(
      QString("POST"), QString("/v1/password/change"),
      QVariantMap{{QString("old"), old}, {QString("password"), password}}));
}

// All four keys go out on every call: a caller without an invite code passes an empty text, which
// is sent as "" and not left out.
QCoro::Task<> CoreClient::registerAccount(QString email, QString password, QString emailCode,
                                          QString inviteCode) const {
  return discard(send<std::optional<Ignored>>(QString("POST"), QString("/v1/register"),
                                              QVariantMap{{QString("email"), email},
                                                          {QString("password"), password},
                                                          {QString("email_code"), emailCode},
                                                          {QString("invite_code"), inviteCode}}));
}

QCoro::Task<> CoreClient::logout() const {
  return discard(send<std::optional<Ignored>>(QString("POST"), QString("/v1/logout")));
}

// Asks for a plain Account, where storedAccount also accepts an answer without one.
QCoro::Task<Account> CoreClient::account() const {
  return send<Account>(QString("GET"), QString("/v1/account"));
}

// A null answer comes back as no value. The query is spelled out here and must stay the same as
// the suffix in CachedRead::storedPath.
QCoro::Task<std::optional<Account>> CoreClient::storedAccount() const {
  return send<std::optional<Account>>(QString("GET"), QString("/v1/account?cached=1"));
}

QCoro::Task<GuestConfig> CoreClient::guestConfig() const {
  return send<GuestConfig>(QString("GET"), QString("/v1/guest-config"));
}

QCoro::Task<> CoreClient::resetSubscription() const {
  return discard(send<std::optional<ShopOK>>(QString("POST"), QString("/v1/subscription/reset")));
}
