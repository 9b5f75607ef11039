#pragma once

#include "core/ControlModels.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>
#include <utility>

class AppModel;
class PlanBox;
class TextLine;
class TextLabel;
class FlagTile;
class FittedText;
class ModePicker;
class QSpacerItem;

// The round connect and disconnect button of the home screen.
class PowerButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PowerButton(AppModel& m, QWidget* parent = nullptr);

  // Busy disables; connected enables; otherwise the core must have nodes
  // (AppModel::hasNodes).
  static bool enabledFor(bool busy, bool connected, bool hasNodes);

  bool hovered() const { return hover_; }
  // Whether the tunnel is up, which the button shows as pressed.
  bool on() const;
  // What a press does: "连接" or "断开".
  QString title() const;
  void refresh();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  AppModel& m_;
  bool hover_ = false;
  bool paintedConnected_ = false;
  // What a reader was last told.
  std::optional<bool> toldConnected_;
};

// The card at the top of the home screen: power button, state and node on the
// left, the plan box on the right, rates and the mode picker below.
class ConnectionCard : public QWidget {
  Q_OBJECT

 public:
  explicit ConnectionCard(AppModel& m, QWidget* parent = nullptr);

  static QString statusLine(bool connected, const QString& accountState);
  static QString stateText(bool busy, bool connected);

  struct NodeLine {
    QString text;
    std::optional<QString> region;
  };
  // chosen: the node chosen (AppModel::chosenNode), "" for the automatic
  // choice; nodes give its region when the list holds it.
  static NodeLine nodeLine(bool connected, const QString& accountState, const NodeList& nodes,
                           const QString& chosen, const std::optional<NodeMeta>& autoShown);

  // Number and label of one rate item ("%s 下载" / "%s 上传" filled with the unit).
  struct Rate {
    QString number;
    QString label;
  };
  static Rate rate(double bytesPerSecond, bool download);

  PowerButton* powerButton() const { return power_; }
  // The two halves of the upper section: power button and texts, plan box.
  QWidget* leftHalf() const { return leftBox_; }
  QWidget* planBox() const;
  TextLine* downRateNumber() const { return downNumber_; }
  FittedText* stateWord() const { return state_; }
  ModePicker* modePicker() const { return modes_; }
  QString shownStatus() const;
  QString shownState() const;
  QString shownNode() const;
  // The node line as drawn at its width, with an ellipsis where it is cut.
  TextLabel* nodeText() const { return node_; }

  void refresh();
  void refreshRates();
  // The lower band with the rates and the mode picker.
  QWidget* rateBand() const { return bar_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  static constexpr int kBarHeight = 55;
  // The node line's lines at most: the longest, what to do about a plan that
  // ran out, takes three in Japanese in the narrowest window.
  static constexpr int kNodeLines = 3;

  // Makes the band's slot as wide as the band needs at least.
  void reserveBarSlot();

  // What the card was last drawn from; the node list compares by its data
  // first, which an unchanged list shares with the model's.
  struct Shown {
    bool connected = false;
    QString accountState;
    bool busy = false;
    NodeList nodes;
    bool nodesTooLarge = false;
    bool operator==(const Shown&) const = default;
  };

  AppModel& m_;
  PowerButton* power_;
  QWidget* leftBox_;
  QWidget* dot_;
  TextLine* status_;
  FittedText* state_;
  FlagTile* flag_;
  TextLabel* node_;
  PlanBox* plan_;
  QWidget* bar_;
  // Holds the band's place in the card's column; the band itself is placed
  // by the card (see resizeEvent).
  QSpacerItem* barSlot_;
  TextLine* downNumber_;
  TextLine* downLabel_;
  TextLine* upNumber_;
  TextLine* upLabel_;
  ModePicker* modes_;
  std::optional<Shown> shown_;
  std::optional<std::pair<double, double>> shownRates_;
};
