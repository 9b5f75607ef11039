#pragma once

#include "core/NetworkModels.h"
#include "network/DefaultRulesCard.h"
#include "ui/lists/VirtualGridOf.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AdvancedStore;
class AppModel;
class ListFrame;
class LoadingPanel;
class QMenu;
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

  // A fresh menu of the custom row at position (the caller owns it), on the
  // row's widget while it is in sight.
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
  QWidget* emptyPanel() const;
  // The rows of the custom rules in use (those in sight), in list order.
  QList<QWidget*> customRows() const;
  VirtualGrid* customGrid() const { return grid_; }
  DefaultRulesCard* defaultCard() const { return defaults_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class CustomRuleRow;
  // A custom rule as its row shows it: its number goes with its place.
  struct ShownRule {
    CustomRule rule;
    qsizetype position = 0;
    bool operator==(const ShownRule&) const = default;
  };

  using Grid = VirtualGridOf<CustomRuleRow, ShownRule>;
  using Keyed = KeyedRecords<ShownRule>;

  QWidget* buildContent();
  QWidget* buildCustomRows();
  void refresh();
  // Custom rows up to this many are made in the turn that shows them; a
  // longer list is made on a worker.
  static constexpr qsizetype kRowsMadeHere = 1000;
  static QList<ShownRule> numbered(const QList<CustomRule>& rules);
  QCoro::Task<> showCustomRules(QList<CustomRule> rules);
  void showRows(bool empty);
  void showDefaultRules(const RulesInfo& listing);

  AppModel& m_;
  std::shared_ptr<AdvancedStore> adv_;
  LoadingPanel* panel_ = nullptr;
  TextLabel* customTitle_ = nullptr;
  StyledButton* add_ = nullptr;
  // The card of rows, or a panel in its place while there are none.
  ListFrame* frame_ = nullptr;
  Grid* grid_ = nullptr;
  // The custom rules the card shows: a reload that reads the listing after
  // the document refreshes the page twice with the same list, and the second
  // time the card is left as it is.
  std::optional<QList<CustomRule>> shownRules_;
  quint64 showRound_ = 0;  // the custom rows being made; the newest shows
  bool rowsPending_ = false;  // rows are being made off the main thread
  TextLabel* defaultTitle_ = nullptr;
  TextLabel* tooLargeNote_ = nullptr;  // in place of the default rules
  DefaultRulesCard* defaults_ = nullptr;
};
