#pragma once

#include "core/ShopModels.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
struct UpdateInfo;

// What the conflict confirmation dialog is built from.
struct ConfirmRequest {
  QString title;
  QString message;
  QString confirmLabel;
  // The confirmed action. It throws on failure: kind "auth" ends the sign-in,
  // any other error is shown inside the dialog, which stays open.
  std::function<QCoro::Task<>()> action;
};

// The slots through which one layer reaches a page or an action of a layer
// above it (the model reaches the window and the dialogs, the home screen
// reaches the shop's banner and actions, the account page reaches the
// wallet's pages, and so on); the one way up. A layer never includes the layer
// that fills a slot: the composition root (src/app/Program) fills every slot
// once, before the program starts, itself or by calling the install function
// of the layer that owns what the slot calls. A slot left empty means that
// part is not in the build: callers skip it (and say in their comment what
// they do instead).
//
// Views are built afresh each time they are shown and are owned by whoever
// shows them (the window, the page stack, the dialog host).
struct Features {
  using View = std::function<QWidget*()>;

  // --- The model's calls upward ------------------------------------------------------
  // Brings up the main window before something that must be seen (the
  // application delegate's showWindow).
  std::function<void()> onNeedWindow;
  // Builds the confirmation dialog (ShopConfirmDialog) for the conflict check.
  std::function<View(const ConfirmRequest&)> makeConfirmDialog;
  // Builds the update dialog for the quiet update check (shell).
  std::function<View(const UpdateInfo&)> makeUpdateDialog;
  // Support behind AppModel::openSupport: brings an open live-chat panel to
  // the front (false when none is open), opens a new one for a web address
  // (the text as the provider gave it), and builds the ticket list, which the
  // account page pushes too.
  std::function<bool()> raiseSupportChat;
  std::function<void(const QString&)> openSupportChat;
  View ticketListView;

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
