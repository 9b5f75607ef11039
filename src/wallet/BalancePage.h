#pragma once

#include "core/WalletModels.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppModel;
class QVBoxLayout;
class StyledButton;

// "账户余额": the balance from the model's account, the way to the store and
// to a top-up, and, once the invitation record is known, the commission that
// can be moved into the balance.
class BalancePage : public QWidget {
  Q_OBJECT

 public:
  explicit BalancePage(AppModel& m, QWidget* parent = nullptr);

  // Reloads the account (without waiting for it) and the invitation record,
  // whose failures of every kind, "auth" included, end the load silently.
  QCoro::Task<> load();

  const std::optional<InviteInfo>& invite() const { return invite_; }

  struct Parts {
    StyledButton* retry = nullptr;
    StyledButton* store = nullptr;
    StyledButton* deposit = nullptr;
    StyledButton* transfer = nullptr;
  };
  const Parts& parts() const { return parts_; }

 private:
  void rebuild();
  void retry();
  QWidget* balanceCard();
  QWidget* commissionCard(const InviteInfo& invite);

  AppModel& m_;
  std::optional<InviteInfo> invite_;
  QVBoxLayout* body_;
  Parts parts_;
};
