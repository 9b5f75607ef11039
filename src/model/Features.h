#pragma once

#include "core/ShopModels.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The slots through which one layer reaches a page or an action of a layer
// above it (the home screen reaches the shop's banner and actions, the
// account page reaches the wallet's pages, and so on). A layer never includes
// the layer that fills a slot: the composition root (src/app/Program) fills
// every slot once, before the program starts, by calling each feature layer's
// install function. A slot left empty means the feature is not part of the
// build: callers skip it (and say in their comment what they do instead).
//
// Views are built afresh each time they are shown and are owned by whoever
// shows them (the window, the page stack, the dialog host).
struct Features {
  using View = std::function<QWidget*()>;

  // --- Top-level pages and the sign-in screen ---------------------------------
  // The connect page is the shell's own home screen.
  View authView;      // sign-in, registration, password reset (account)
  View storePage;     // "商店" (shop)
  View accountPage;   // "我的账户"
  View activityPage;  // "连接活动" (network)
  View settingsPage;  // "软件设置" (network)

  // --- Sub-pages other layers push ------------------------------------------------
  View noticesPage;  // the home screen's bell (support)
  View trafficPage;  // the plan name of the home screen, the account page (wallet)
  View ordersPage;   // the account page (shop)
  View balancePage;  // the account page (wallet)
  View invitePage;   // the account page (wallet)
  // The cashier for an order: trade number, automatic payment, payment method
  // id (-1 for none). The caller pushes or replaces with it (shop).
  std::function<View(const QString& tradeNo, bool autoPay, qint64 method)> cashierPage;

  // --- Dialogs other layers open ------------------------------------------------------
  std::function<void()> openGiftCard;  // the account page (wallet)

  // --- Widgets other layers embed ------------------------------------------------------
  // The pending-order banner under the home screen's connection card (shop).
  // It hides itself while there is no pending order.
  std::function<QWidget*(QWidget* parent)> pendingOrderBanner;

  // --- Shop actions (they report their own errors) --------------------------------------
  // The first order awaiting payment in the cached order list.
  std::function<std::optional<Order>()> pendingOrder;
  // Keeps the cached order list fresh (300 s unless forced); silent.
  std::function<void(bool force)> refreshPendingOrder;
  // While an order awaits payment and the view that points to it is on
  // screen, looks every 10 s whether it was paid elsewhere (the account
  // page's orders tile; the shop's banner asks by itself).
  std::function<void(QWidget* view)> watchPendingOrder;
  std::function<bool()> canResetTraffic;
  std::function<void()> renew;
  std::function<void()> resetTraffic;
  // Everything after which plan, traffic or expiry may have changed.
  std::function<void()> afterPlanChange;

  // --- Support --------------------------------------------------------------------------
  // Fetches the notices once per page cache and counts the unread ones into
  // the cache entry "unreadNotices"; silent.
  std::function<void()> refreshUnreadOnce;

  // The names of the slots nobody filled; the composition root's test keeps
  // this empty for the program.
  QStringList unfilled() const;
};
