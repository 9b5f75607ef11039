#pragma once

#include <QWidget>

class AppModel;
class ConnectionCard;
class IconCircleButton;
class NodesArea;
class NodesHeader;

// The connect page: title with the notices bell and the support button, the
// connection card, the nodes header and the node list.
class HomeView : public QWidget {
  Q_OBJECT

 public:
  explicit HomeView(AppModel& m, QWidget* parent = nullptr);

  // The page cache's count of unread notices, 0 while unknown.
  static qint64 unreadCount(const AppModel& m);
  // The bell's dot: the page cache's unread count is above 0.
  static bool bellDot(const AppModel& m);
  // The bell's name to a reader: "公告", or with the unread count.
  static QString bellName(const AppModel& m);

  ConnectionCard* card() const { return card_; }
  NodesHeader* nodesHeader() const { return header_; }
  NodesArea* nodesArea() const { return area_; }
  IconCircleButton* bell() const { return bell_; }
  IconCircleButton* support() const { return support_; }
  // The shop's pending-order banner; null without the shop.
  QWidget* banner() const { return banner_; }

  void refresh();

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent* event) override;

 private:
  AppModel& m_;
  IconCircleButton* bell_;
  IconCircleButton* support_;
  ConnectionCard* card_;
  NodesHeader* header_;
  NodesArea* area_;
  QWidget* banner_ = nullptr;
};
