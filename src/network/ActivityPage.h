#pragma once

#include "core/NetworkModels.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class ActivityEmpty;
class AppModel;
class LiveRefresh;
class BoxField;
class ConnListModel;
class ConnListView;
class QMenu;
class QStackedLayout;
class QVBoxLayout;
class StyledButton;
class TextLabel;

// The top-level page "连接活动": the connections the tunnel carries now, read
// again every 2 s while the page is on screen, with a search, the count, and
// closing one connection or all. Every failure is silent: the next refresh
// shows the core's state, but for a list too large for the core link, which
// the page names as such. The list is a model and a view that change rows in
// place, so ten thousand connections refresh smoothly and the selection and
// the part of the list in view stay.
class ActivityPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kRefreshMs = 2000;
  // The rows painted aside per turn before a first load shows them.
  static constexpr int kRowsPerTurn = 2;

  explicit ActivityPage(AppModel& m, QWidget* parent = nullptr);
  ~ActivityPage() override;

  // The entries of items whose host, process and route hold the query
  // (spaces and tabs trimmed, any letter case); all of them for a blank one.
  static QList<ConnItem> shown(const QList<ConnItem>& items, const QString& search);

  const QList<ConnItem>& items() const { return items_; }
  QString search() const { return search_; }
  void setSearch(const QString& text);

  QCoro::Task<> load();
  // Closes one connection; an entry without an id has nothing to close.
  QCoro::Task<> close(QString id);
  QCoro::Task<> closeAll();
  // A fresh menu of a row (the caller owns it), the list's current one when
  // it opens: it stands on the list, under that row for a reader.
  QMenu* rowMenu(int row);

  // What the page shows now, for its tests and benchmarks.
  ConnListModel* listModel() const { return model_; }
  ConnListView* listView() const { return view_; }
  ActivityEmpty* emptyPanel() const { return empty_; }
  QString countText() const;
  StyledButton* closeAllButton() const { return closeAll_; }
  BoxField* searchField() const { return searchField_; }
  bool refreshing() const;
  // Replaces the live list as a load does, and waits until the view shows it.
  QCoro::Task<> present(QList<ConnItem> live);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> showRows();
  void refresh();
  void showEmpty(const QString& title, const QString& text, bool action,
                 const QString& symbol = QStringLiteral("waveform.path.ecg"));

  AppModel& m_;
  QList<ConnItem> items_;
  quint64 itemsVersion_ = 0;  // grows with every new list of items
  quint64 showRound_ = 0;     // grows with every comparison of the rows with items_
  bool tooLarge_ = false;     // the last answer was over the core link's size cap
  QString search_;
  LiveRefresh* refresh_;
  BoxField* searchField_;
  TextLabel* count_;
  StyledButton* closeAll_;
  QStackedLayout* stack_;
  ConnListModel* model_;
  ConnListView* view_;
  QWidget* emptyHost_;
  QVBoxLayout* emptyBox_;
  ActivityEmpty* empty_ = nullptr;
  QString emptyKey_;
};
