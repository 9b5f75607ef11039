#pragma once

#include "core/SupportModels.h"

#include <QUuid>
#include <QWidget>

class AppModel;
class HTMLBlockView;
class HTMLInlineText;
class StyledButton;
class TextLabel;

// One notice in full: title, date and the panel's HTML (or, without any, the
// short lines one per line), scrolling beyond 360 high; "知道了" closes it.
class NoticeDialog : public QWidget {
  Q_OBJECT

 public:
  NoticeDialog(AppModel& m, const Notice& notice, QWidget* parent = nullptr);

  // The HTML shown: the content as it came when it holds anything but white
  // space and line breaks, else the lines joined by line feeds.
  static QString content(const Notice& notice);

  HTMLInlineText* title() const { return title_; }
  TextLabel* dateLabel() const { return date_; }
  HTMLBlockView* body() const { return body_; }
  StyledButton* doneButton() const { return done_; }

 private:
  AppModel& m_;
  QUuid id_;
  HTMLInlineText* title_;
  TextLabel* date_;
  HTMLBlockView* body_;
  StyledButton* done_;
};
