#pragma once

#include "core/SupportModels.h"
#include "support/NoticeCard.h"
#include "ui/lists/VirtualGridOf.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>
#include <utility>

class ActivityEmpty;
class AppModel;
class ListFrame;
class TextLabel;

// The sub-page "公告": the provider's notices as cards, each with its read
// mark, under a line that counts them and the unread ones. Opening a notice
// marks it read and shows it in a dialog. The list lives in the page cache
// under "notices" and counts as fresh for 300 s; the page has no timer.
class NoticesPage : public QWidget {
  Q_OBJECT

 public:
  explicit NoticesPage(AppModel& m, QWidget* parent = nullptr);

  QCoro::Task<> load();
  // Marks the notice read, updates the unread count and opens the dialog.
  void open(const Notice& notice);

  const std::optional<QList<Notice>>& notices() const { return notices_; }
  const std::optional<QString>& error() const { return error_; }
  // The core's list was too large for the core link: nothing is listed.
  bool tooLarge() const { return tooLarge_; }
  int tick() const { return tick_; }

  // The panel shown instead of the list (loading, failed, empty); null with notices.
  ActivityEmpty* panel() const;
  // The count line; null without notices.
  TextLabel* countLine() const;
  VirtualGrid* grid() const { return grid_; }
  // The cards in use (those in sight), in list order.
  QList<NoticeCard*> cards() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showNotices(const QList<Notice>& notices);
  void render();
  // Reads the read marks again and shows them.
  void refreshMarks();
  void showMarks();
  bool isRead(const Notice& notice) const;
  static QSet<std::pair<qint64, qint64>> markKeys(const QSet<QString>& marks);
  void buildList();

  AppModel& m_;
  std::optional<QList<Notice>> notices_;
  std::optional<QString> error_;
  bool tooLarge_ = false;
  // Raised by every opened notice: the marks are looked up again.
  int tick_ = 0;
  bool loadedOnce_ = false;

  ListFrame* frame_ = nullptr;
  VirtualGridOf<NoticeCard, Notice>* grid_ = nullptr;
  // The read marks as last looked up (on every list and every opened notice),
  // as numbers (id, time of the last edit): ten thousand notices are counted
  // without making a text for each.
  QSet<std::pair<qint64, qint64>> marks_;
};
