#pragma once

#include "core/AccountModels.h"
#include "core/ControlModels.h"
#include "core/EmptyAnswers.h"
#include "core/NetworkModels.h"
#include "core/ShopModels.h"
#include "core/SupportModels.h"
#include "core/UpdateModels.h"
#include "core/WalletModels.h"

#include <QList>

#include <optional>

// Every answer type that CoreClient::send decodes. X(type) once per type.
#define YARVO_CORE_ANSWER_TYPES(X)   \
  X(Hello)                           \
  X(Info)                            \
  X(CoreStatus)                      \
  X(NodeList)                        \
  X(Traffic)                         \
  X(Conflicts)                       \
  X(SelectResult)                    \
  X(KeepConnectedState)              \
  X(LanCheck)                        \
  X(LogList)                         \
  X(std::optional<Ignored>)          \
  X(Ignored)                         \
  X(Account)                         \
  X(std::optional<Account>)          \
  X(GuestConfig)                     \
  X(std::optional<ShopOK>)           \
  X(ShopOK)                          \
  X(std::optional<QList<ConnItem>>)  \
  X(std::optional<Done>)             \
  X(Done)                            \
  X(std::optional<QList<Notice>>)    \
  X(std::optional<QList<Ticket>>)    \
  X(Ticket)                          \
  X(UpdateInfo)                      \
  X(AdvancedOK)                      \
  X(std::optional<AdvancedOK>)       \
  X(AdvancedState)                   \
  X(RulesInfo)                       \
  X(std::optional<QList<StorePlan>>) \
  X(std::optional<QList<PayMethod>>) \
  X(Coupon)                          \
  X(OrderResult)                     \
  X(std::optional<QList<Order>>)     \
  X(Order)                           \
  X(OrderStatus)                     \
  X(CheckoutResult)                  \
  X(std::optional<InviteInfo>)       \
  X(InviteInfo)                      \
  X(GiftPreview)                     \
  X(GiftResult)                      \
  X(std::optional<QList<DayTraffic>>)

namespace Wire {

// Decodes a status-200 answer into T by the record's regime; no value when the
// bytes are not JSON or do not decode. Instantiated for every answer type above.
template <class T>
std::optional<T> decodeAnswer(const QByteArray& body);

}  // namespace Wire
