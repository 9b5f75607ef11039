#pragma once

#include "core/WalletModels.h"
#include "ui/lists/VirtualGridOf.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class EmptyCard;
class QVBoxLayout;
class StyledButton;

// "邀请奖励": the invitation code and link to share, the invitation figures,
// the commission with its transfer and withdrawal, and the commission log.
// Reads the invitation record through the page cache ("invite", 300 s); once
// shown, the data stays on screen: a failed reload is dropped.
class InvitePage : public QWidget {
  Q_OBJECT

 public:
  explicit InvitePage(AppModel& m, QWidget* parent = nullptr);

  // Loads through the page cache; force skips the freshness test. Never throws.
  QCoro::Task<> load(bool force);

  const std::optional<InviteInfo>& info() const { return info_; }
  const std::optional<QString>& error() const { return error_; }
  // The core's record was too large for the core link: nothing is shown.
  bool tooLarge() const { return tooLarge_; }
  bool creating() const { return creating_; }

  // The controls of the shown state (null when not shown).
  struct Parts {
    StyledButton* retry = nullptr;
    StyledButton* transfer = nullptr;
    StyledButton* withdraw = nullptr;
    StyledButton* create = nullptr;
    StyledButton* copyCode = nullptr;
    StyledButton* copyLink = nullptr;
  };
  const Parts& parts() const { return parts_; }
  // The list of commission entries; its rows are made only for the entries in sight.
  VirtualGrid* logList() const { return logs_; }

  // Reloads the record after a dialog's success; when the page has gone
  // meanwhile, still refreshes the cached record.
  static void reloadAfterDialog(QPointer<InvitePage> page, AppModel& m);

 private:
  QCoro::Task<> createCode();
  void present(const InviteInfo& info);
  void copy(const QString& text, const char* toastKey);
  // Shows the state; only the parts whose data changed are made again.
  void rebuild();
  void showPanel();
  void showCards();
  void buildLogs();
  QWidget* commissionCard(const InviteInfo& info);
  QWidget* inviteCard(const InviteInfo& info);
  static QWidget* stat(const QString& value, const QString& label);
  static QWidget* logRow();
  static void fillLogRow(QWidget& row, const CommissionLog& entry);
  // The two texts of a commission row.
  static QString logDetail(const CommissionLog& entry);
  static QString logAmount(const CommissionLog& entry);

  AppModel& m_;
  std::optional<InviteInfo> info_;
  std::optional<QString> error_;
  bool tooLarge_ = false;
  bool creating_ = false;
  QVBoxLayout* body_;
  Parts parts_;

  EmptyCard* panel_ = nullptr;  // loading, failed or too large, while there is no record
  std::optional<QString> panelError_;
  bool panelTooLarge_ = false;
  QWidget* columns_ = nullptr;            // the commission and invitation cards
  std::optional<InviteInfo> builtCards_;  // what they show, without the entries
  bool builtCreating_ = false;
  QWidget* heading_ = nullptr;
  EmptyCard* noLogs_ = nullptr;
  QWidget* logCard_ = nullptr;
  VirtualGridOf<QWidget, CommissionLog>* logs_ = nullptr;
};
