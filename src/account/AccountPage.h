#pragma once

#include "core/AccountModels.h"

#include <QWidget>

#include <optional>

class AppModel;
class LookRow;
class PlanNameText;
class SelectableText;
class QuickLink;
class RefreshAccountButton;
class StyledButton;
class TextLabel;
class UsageMeter;

// "我的账户": the plan card (name, traffic used of the total, expiry, next
// reset, the account's problem, plan details, renewal and traffic reset),
// the quick links (orders, balance, invitation reward, tickets) and the
// account's services (e-mail, password, subscription link, gift cards,
// sign-out). Keeps no state of its own: every figure comes from the model
// and follows its changes.
class AccountPage : public QWidget {
  Q_OBJECT

 public:
  explicit AccountPage(AppModel& m, QWidget* parent = nullptr);

  // The derived texts of the plan card. No account: `account` absent.
  // "Without plan" is an account whose state is exactly "none".
  static QString planName(const std::optional<Account>& account, const std::optional<QString>& accountError);
  static QString usedFigure(const std::optional<Account>& account);
  // "  /  " and the total with " GB"; empty without an account or plan.
  static QString totalText(const std::optional<Account>& account);
  static double ratio(const std::optional<Account>& account);
  static QString expiry(const std::optional<Account>& account);
  static QString reset(const std::optional<Account>& account);
  static QString renewTitle(const std::optional<Account>& account);
  // The account's e-mail, else the remembered sign-in address, else "".
  QString email() const;

  // Asks before resetting the subscription link and before signing out.
  void resetSubscription();
  void signOut();

  struct Parts {
    PlanNameText* name = nullptr;
    RefreshAccountButton* refresh = nullptr;
    TextLabel* used = nullptr;
    TextLabel* total = nullptr;
    UsageMeter* meter = nullptr;
    TextLabel* expiry = nullptr;
    TextLabel* reset = nullptr;
    TextLabel* reason = nullptr;
    StyledButton* details = nullptr;
    StyledButton* renew = nullptr;
    StyledButton* resetTraffic = nullptr;
    QuickLink* orders = nullptr;
    QuickLink* balance = nullptr;
    QuickLink* invite = nullptr;
    QuickLink* tickets = nullptr;
    SelectableText* email = nullptr;
    LookRow* changePassword = nullptr;
    LookRow* resetLink = nullptr;
    LookRow* giftCard = nullptr;
    LookRow* logout = nullptr;
  };
  const Parts& parts() const { return parts_; }

  void refresh();

 private:
  QWidget* planCard();
  QWidget* quickLinks();
  QWidget* services();
  QWidget* infoLine(const QString& label, TextLabel** value);
  void pushOr(const std::function<QWidget*()>& page, const char* placeholderTitle);
  void renewOrBuy();

  AppModel& m_;
  Parts parts_;
};
