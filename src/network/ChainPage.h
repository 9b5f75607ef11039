#pragma once

#include "core/NetworkModels.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>

class AdvancedStore;
class AppModel;
class LoadingPanel;
class ChainRuleRow;
class QMenu;
class QVBoxLayout;
class StyledButton;
class TextLabel;
class WindowsSwitch;

// The sub-page "链式代理": binds subscription nodes to exit proxies of the
// user's own. A master switch for the feature, the exit rules (each with its
// own switch) and their menus; new rules and changes to a rule's proxy or
// nodes go through the exit rule dialog. Every change sends the whole
// settings document through the page's store, which shows it at once.
class ChainPage : public QWidget {
  Q_OBJECT

 public:
  explicit ChainPage(AppModel& m, QWidget* parent = nullptr);
  ~ChainPage() override;

  const std::shared_ptr<AdvancedStore>& store() const { return adv_; }

  // The name a rule is shown under: its proxy's name, else "host:port".
  static QString ruleName(const ChainRule& rule);
  // "HTTP 出口" or "SOCKS5 出口" (the word translated).
  static QString exitType(const ChainRule& rule);
  // The display names of the first three bound nodes, "…" after a fourth.
  static QString nodePreview(const ChainRule& rule);
  // The detail line of a row: type, node count and preview.
  static QString detailLine(const ChainRule& rule);

  QCoro::Task<> setMaster(bool on);
  QCoro::Task<> setEnabled(ChainRule rule, bool on);
  QCoro::Task<> remove(ChainRule rule);
  // Saves and reports a failure as a toast; true when the core took it.
  QCoro::Task<bool> save(AdvancedSettings document);
  void showNodes(const ChainRule& rule);
  // Opens the exit rule dialog for a rule, or for a new one.
  void edit(const std::optional<ChainRule>& rule);
  // A fresh menu of a rule's row (the caller owns it).
  QMenu* rowMenu(const ChainRule& rule);

  // What the page shows now, for its tests.
  bool showsContent() const;
  WindowsSwitch* masterSwitch() const { return master_; }
  QString rulesTitle() const;
  StyledButton* addButton() const { return add_; }
  // The empty panel, when there is nothing to list.
  QWidget* emptyPanel() const { return rows_.isEmpty() ? shown_ : nullptr; }
  QList<ChainRuleRow*> rows() const { return rows_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildContent();
  QWidget* buildMasterCard();
  void refresh();
  void rebuildRows(const QList<ChainRule>& chains);

  AppModel& m_;
  std::shared_ptr<AdvancedStore> adv_;
  LoadingPanel* panel_ = nullptr;
  WindowsSwitch* master_ = nullptr;
  TextLabel* rulesTitle_ = nullptr;
  StyledButton* add_ = nullptr;
  QVBoxLayout* rulesBox_ = nullptr;
  QWidget* shown_ = nullptr;  // the empty panel or the card of rows
  QList<ChainRuleRow*> rows_;
  QList<QString> shownIds_;
  bool built_ = false;
};
