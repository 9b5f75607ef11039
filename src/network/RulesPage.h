#pragma once

#include "core/AdvancedModels.h"
#include "network/DefaultRulesCard.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AdvancedStore;
class AppModel;
class LoadingPanel;
class QMenu;
class QVBoxLayout;
class StyledButton;
class TextLabel;

// The sub-page "路由规则": the user's own rules, in the order they are matched,
// above the core's read-only default rules. Adding and editing go through the
// rule dialog; moving and deleting through a row's menu. Every change sends
// the whole settings document through the page's store and reads it back.
class RulesPage : public QWidget {
  Q_OBJECT

 public:
  // The default rows shown at most; the header still counts them all.
  static constexpr int kMaxDefaultRows = 300;

  explicit RulesPage(AppModel& m, QWidget* parent = nullptr);
  ~RulesPage() override;

  const std::shared_ptr<AdvancedStore>& store() const { return adv_; }

  // What a default line shows at its 1-based position.
  static DefaultRulesCard::Row defaultRow(const RuleLine& line, int index);
  // "默认规则（国内直连）" or "默认规则", two spaces, the count of every line.
  static QString defaultTitle(const RulesInfo& rules);

  // A fresh menu of the custom row at position (the caller owns it).
  QMenu* rowMenu(int position);
  // Opens the rule dialog for a rule, or for a new one.
  void edit(const std::optional<CustomRule>& rule);

  QCoro::Task<> move(CustomRule rule, int offset);
  QCoro::Task<> remove(CustomRule rule);
  QCoro::Task<> apply(AdvancedSettings document, std::optional<QString> toast);

  // What the page shows now, for its tests.
  bool showsContent() const;
  QString customTitle() const;
  QString defaultHeading() const;
  StyledButton* addButton() const { return add_; }
  // The empty panel, when there is nothing to list.
  QWidget* emptyPanel() const { return rows_.isEmpty() ? shown_ : nullptr; }
  QList<QWidget*> customRows() const { return rows_; }
  DefaultRulesCard* defaultCard() const { return defaults_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildContent();
  void refresh();
  void rebuildCustomRows(const QList<CustomRule>& rules);

  AppModel& m_;
  std::shared_ptr<AdvancedStore> adv_;
  LoadingPanel* panel_ = nullptr;
  TextLabel* customTitle_ = nullptr;
  StyledButton* add_ = nullptr;
  QVBoxLayout* customBox_ = nullptr;
  QWidget* shown_ = nullptr;  // the empty panel or the card of rows
  QList<QWidget*> rows_;
  std::optional<QList<CustomRule>> shownRules_;
  TextLabel* defaultTitle_ = nullptr;
  DefaultRulesCard* defaults_ = nullptr;
};
