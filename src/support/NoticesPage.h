#pragma once

#include "core/SupportModels.h"
#include "ui/lists/KeyedRecords.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class ActivityEmpty;
class AppModel;
class NoticeCard;
class TextLabel;
class ContentSlot;
class VirtualGrid;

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
  int tick() const { return tick_; }

  // The panel shown instead of the list (loading, failed, empty); null with notices.
  ActivityEmpty* panel() const { return panel_; }
  // The count line; null without notices.
  TextLabel* countLine() const { return panel_ ? nullptr : count_; }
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
  QWidget* buildList();

  AppModel& m_;
  std::optional<QList<Notice>> notices_;
  std::optional<QString> error_;
  // Raised by every opened notice: the marks are looked up again.
  int tick_ = 0;
  bool loadedOnce_ = false;

  ContentSlot* content_ = nullptr;
  ActivityEmpty* panel_ = nullptr;
  std::optional<QString> panelKind_;  // the title of the panel shown, and its text
  QWidget* list_ = nullptr;
  TextLabel* count_ = nullptr;
  VirtualGrid* grid_ = nullptr;
  KeyedRecords<Notice> shown_;
  // The read marks as last looked up (on every list and every opened notice).
  QSet<QString> marks_;
};
